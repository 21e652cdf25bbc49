/*
 * Implements TDBF over a DbfTableFile and keeps three things in memory: the 32-byte header image,
 * the field list and one record buffer, all written back lazily. CreateTable turns the
 * AddFieldDefs descriptions into the file's fields, writes the header, descriptors and end mark to
 * a replacement file and reopens it; Open instead reads them from an existing file. Append and
 * SetFieldData fill record_, which WriteRecord stores when another record is appended or the file
 * is finished. finishFile then rewrites the header (count, date) and moves the 0x1A end mark past
 * the last record, and Close commits. Failures throw ED, and a failed open or close drops all file
 * state through forget.
 */
#include "tdbf.h"

#include "dbf_table_file.h"
#include "platform/files/code_page.h"
#include "platform/files/file_helpers.h"
#include "platform/db/day_numbers.h"
#include "storage/value_helpers.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace velmora::output {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
// Ends the field descriptors inside the header.
constexpr char kHeaderEnd = 0x0D;
// Follows the last record; finishFile moves it whenever the record count changes.
constexpr char kFileEnd = 0x1A;

[[noreturn]] void fail(const QString& message) { throw ED(message); }

// Little-endian, `size` bytes: 385 with size 2 becomes 0x81, 0x01.
void putUInt(QByteArray& bytes, int offset, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// The unsigned char cast keeps bytes of 0x80 and above from sign-extending into the higher bits.
quint64 getUInt(const QByteArray& bytes, int offset, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value |= quint64(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

// Code page 2 and any other value give mark 0.
unsigned char markOfCodePage(int codePage)
{
    switch (codePage) {
    case 0: return kDbfMarkWindows1251;
    case 1: return kDbfMarkDos866;
    default: return 0;
    }
}

int codePageOfMark(unsigned char mark)
{
    // 87 is what older copies of these files carry for Windows-1251.
    if (mark == kDbfMarkWindows1251 || mark == 87)
        return 0;
    return mark == kDbfMarkDos866 ? 1 : 2;
}

// Cuts every trailing character at or below a space, control characters included: "abc\t\n"
// becomes "abc".
QString cutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= u' ')
        --end;
    return text.left(end);
}

// A number with "." or "," as its decimal point, whatever the locale:
// an optional sign, digits and decimals, an optional exponent.
bool parseNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    QByteArray bytes;
    bytes.reserve(t.size());
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        // The whole text is refused on any other character, so "1 000" fails on its inner blank,
        // while outer blanks were already trimmed.
        if (u == u',')
            bytes += '.';
        else if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E')
            bytes += char(u);
        else
            return false;
    }
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes no leading '+', so it is stepped over here and "+5" reads as 5.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, *value);
    // The text must be used to its end and give a finite value: "1.2.3" stops early and fails, an
    // empty text fails, and "1e999" fails as out of range.
    return begin != end && error == std::errc() && stop == end && std::isfinite(*value);
}

// Rounds with RoundValue before printing, so -0.001 with 2 decimals gives "0.00" rather than
// "-0.00".
QString fixedText(double value, int decimals)
{
    double rounded = RoundValue(decimals, value);
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    return QString::number(rounded, 'f', decimals);
}

// "yyyymmdd" of a day number (0: no date, blank), "dd?mm?yy" or "dd?mm?yyyy".
bool dateText(const QString& text, QByteArray* out)
{
    const QString t = text.trimmed();
    double day = 0;
    QDate date;
    // Texts with an exponent are kept off the day-number path. An 8-digit text such as "20240101"
    // still parses as a number first, so it is read as a day number, not as a date. Any value
    // whose floor is 0, such as 0.5, blanks the field.
    if (!t.contains(u'e', Qt::CaseInsensitive) && parseNumber(t, &day)) {
        if (std::floor(day) == 0) {
            *out = QByteArray(8, ' ');
            return true;
        }
        date = db::dateFromDayNumber(day);
    } else if (t.size() == 8 || t.size() == 10) {
        bool okDay = false, okMonth = false, okYear = false;
        const int d = t.mid(0, 2).toInt(&okDay);
        const int m = t.mid(3, 2).toInt(&okMonth);
        int y = t.mid(6).toInt(&okYear);
        if (!okDay || !okMonth || !okYear || t[2].isDigit() || t[5].isDigit())
            return false;
        if (t.size() == 8)
            y += y > 50 ? 1900 : 2000;
        date = QDate(y, m, d);
    }
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    *out = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    return true;
}

} // namespace

TDBF::TDBF(std::function<QDate()> today)
    : today_(today ? std::move(today) : std::function<QDate()>([] { return QDate::currentDate(); }))
{
}

// A failure here is swallowed, because an exception leaving a destructor would end the program.
TDBF::~TDBF()
{
    // A table opened in place gets its last record and header; a new table
    // not closed is dropped with its temporary file.
    if (file_ && !file_->isReplacement()) {
        try {
            finishFile();
        } catch (const ED&) {
        }
    }
}

bool TDBF::IsOpen() const { return file_ != nullptr; }

void TDBF::SetTableName(const QString& path)
{
    if (IsOpen())
        fail(QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт"));
    if (!path.isEmpty() && UpperFileExt(path) != u"DBF")
        fail(QStringLiteral("TableName: Недопустимый тип файла"));
    tableName_ = path;
}

void TDBF::SetExclusive(bool exclusive)
{
    if (IsOpen())
        fail(QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    exclusive_ = exclusive;
}

// When a file is open, byte 29 changes both in the image and on disk. codePage_ also decides how
// later texts are encoded, but texts already written are not recoded.
void TDBF::SetCodePage(int codePage)
{
    codePage_ = codePage;
    if (!IsOpen())
        return;
    header_[29] = char(markOfCodePage(codePage));
    if (!file_->write(29, header_.mid(29, 1)))
        fail(QStringLiteral("CodePage: Ошибка записи в заголовок файла"));
}

// L and D ignore `size` for their length, though it is still checked to be 1 to 255. For F and N,
// size 10 takes up to 8 decimals, and 9 fails. In the descriptor, the name takes bytes 0 to 9
// (always encoded in Windows-1251), the type byte 11, the length byte 16 and the decimals byte 17.
// The offset stays 0 until WriteHeader sets it.
void TDBF::AddFieldDefs(const QString& name, DbfFieldKind kind, int decimals, int size)
{
    if (IsOpen())
        fail(QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
    if (size <= 0 || size > 255)
        fail(QStringLiteral("AddFieldDefs: Недопустимый размер поля"));
    Field field;
    switch (kind) {
    case DbfFieldKind::Logical: field.type = 'L'; field.length = 1; break;
    case DbfFieldKind::Date: field.type = 'D'; field.length = 8; break;
    case DbfFieldKind::Float: field.type = 'F'; field.length = size; break;
    case DbfFieldKind::Numeric: field.type = 'N'; field.length = size; break;
    case DbfFieldKind::Character: field.type = 'C'; field.length = size; break;
    }
    if (field.type == 'F' || field.type == 'N') {
        if (decimals < 0 || (decimals != 0 && decimals > size - 2))
            fail(QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision"));
        field.decimals = decimals;
    }
    field.descriptor = QByteArray(kDescriptorSize, '\0');
    const QByteArray stored = SingleByteCodePage::windows1251().encode(name.toUpper()).left(10);
    field.descriptor.replace(0, stored.size(), stored);
    field.descriptor[11] = field.type;
    field.descriptor[16] = char(field.length);
    field.descriptor[17] = char(field.decimals);
    definitions_.push_back(field);
}

int TDBF::headerLength() const { return int(getUInt(header_, 8, 2)); }

int TDBF::recordLength() const { return int(getUInt(header_, 10, 2)); }

// Records are numbered from 1 and start right after the header. With a 385-byte header and
// 100-byte records, record 3 is at 585. recordCount_ + 1 gives the end mark's place.
qint64 TDBF::recordPosition(qint64 record) const
{
    return headerLength() + (record - 1) * qint64(recordLength());
}

QString fileInUseMessage(const QString& path)
{
    return QStringLiteral("Файл ") + QFileInfo(path).fileName() +
           QStringLiteral(" невозможно открыть в монопольном\rрежиме, т.к. он уже используется другой программой");
}

void TDBF::failBusy() const { fail(fileInUseMessage(tableName_)); }

void TDBF::CreateTable()
{
    if (IsOpen())
        fail(QStringLiteral("CreateTable: Необходимо закрыть открытый файл"));
    if (tableName_.isEmpty())
        fail(QStringLiteral("CreateTable: Необходимо указать имя файла"));
    if (definitions_.empty())
        fail(QStringLiteral("CreateTable: Не заданы описания полей"));

    // `busy` means another process holds the lock; a null file without it is reported as a write
    // failure.
    bool busy = false;
    std::unique_ptr<DbfTableFile> file = DbfTableFile::createReplacement(
        tableName_, exclusive_ ? DbfTableFile::Lock::Exclusive : DbfTableFile::Lock::Shared, &busy);
    if (busy)
        failBusy();
    if (!file)
        fail(QStringLiteral("CreateTable: Ошибка записи EOF"));

    // Starts at 1 for the flag byte that leads each record.
    int length = 1;
    for (const Field& field : definitions_)
        length += field.length;
    header_ = QByteArray(kHeaderSize, '\0');
    header_[0] = 3;
    // Descriptors plus the 32-byte header plus the terminator: 11 fields give 385.
    putUInt(header_, 8, kDescriptorSize * definitions_.size() + kHeaderSize + 1, 2);
    putUInt(header_, 10, length, 2);
    header_[29] = char(markOfCodePage(codePage_));
    // definitions_ is cleared only after every step below succeeds, so a failed CreateTable can be
    // retried with the same descriptions.
    fields_ = definitions_;
    recordCount_ = 0;
    file_ = std::move(file);
    try {
        // The date goes into the image before the first write; WriteHeader then clears the changed
        // flag that SetDbfDate set.
        SetDbfDate(today_());
        WriteHeader(true);
        // With no records yet, the end mark sits right after the header.
        if (!file_->write(headerLength(), QByteArray(1, kFileEnd)) || !file_->flush())
            fail(QStringLiteral("CreateTable: Ошибка записи EOF"));
        // Reads back the header just written, which leaves the table with no current record.
        ReopenTable();
    } catch (const ED&) {
        forget();
        throw;
    }
    definitions_.clear();
}

void TDBF::Open()
{
    if (IsOpen())
        fail(QStringLiteral("Open: Необходимо закрыть открытый файл"));
    // A missing file is reported before any lock is tried, so a null file after that is taken as a
    // busy one.
    if (!QFileInfo(tableName_).isFile())
        fail(QStringLiteral("Open: Не найден файл ") + tableName_);
    std::unique_ptr<DbfTableFile> file = DbfTableFile::openExisting(
        tableName_, exclusive_ ? DbfTableFile::Lock::Exclusive : DbfTableFile::Lock::Shared);
    if (!file)
        failBusy();
    openFile(std::move(file));
}

void TDBF::openFile(std::unique_ptr<DbfTableFile> file)
{
    file_ = std::move(file);
    try {
        ReadHeader();
        // Makes the first record current when there is one; ReadRecord does nothing for an empty
        // table.
        current_ = recordCount_ > 0 ? 1 : 0;
        record_ = QByteArray(recordLength(), ' ');
        ReadRecord();
    } catch (const ED&) {
        forget();
        throw;
    }
}

void TDBF::ReopenTable()
{
    if (IsOpen() && file_->isReplacement()) {
        // A new table stays under its temporary name until Close.
        finishFile();
        std::unique_ptr<DbfTableFile> file = std::move(file_);
        forget();
        openFile(std::move(file));
        return;
    }
    // A table changed in place is finished and read again from disk.
    if (IsOpen())
        Close();
    Open();
}

void TDBF::Close()
{
    if (!IsOpen())
        fail(QStringLiteral("Close: Файл не открыт"));
    try {
        finishFile();
        // For a replacement this puts the new file in TableName's place; either way, forget runs
        // afterwards.
        if (!file_->commit())
            fail(QStringLiteral("Close: Ошибка сохранения файла ") + tableName_);
    } catch (const ED&) {
        forget();
        throw;
    }
    forget();
}

void TDBF::finishFile()
{
    // The record goes first, so the header count never describes a record that has not been
    // written.
    if (recordChanged_)
        WriteRecord();
    // The end mark is moved only when the header changed, since only Append and the date change
    // move the record count or header.
    if (headerChanged_) {
        WriteHeader(false);
        if (!file_->write(recordPosition(recordCount_ + 1), QByteArray(1, kFileEnd)))
            fail(QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла"));
    }
    if (!file_->flush())
        fail(QStringLiteral("WriteRecord: Ошибка сохранения записи"));
}

// TableName, Exclusive, CodePage and pending definitions survive, so the same TDBF can open or
// create again.
void TDBF::forget()
{
    file_.reset();
    header_.clear();
    fields_.clear();
    record_.clear();
    recordCount_ = 0;
    current_ = 0;
    recordChanged_ = false;
    headerChanged_ = false;
    dateChecked_ = false;
}

void TDBF::ReadHeader()
{
    const auto failRead = [] { fail(QStringLiteral("ReadHeader: Ошибка чтения заголовка файла")); };
    if (!file_->read(0, kHeaderSize, &header_))
        failRead();
    // The record count is read from bytes 4 to 7, the header length from 8 to 9 and the record
    // length from 10 to 11.
    recordCount_ = qint64(getUInt(header_, 4, 4));
    const int length = headerLength();
    if (length < kHeaderSize + 1 || recordLength() < 1)
        failRead();
    QByteArray descriptors;
    if (!file_->read(kHeaderSize, length - kHeaderSize, &descriptors))
        failRead();
    fields_.clear();
    int offset = 1;
    // Descriptors run to the 0x0D terminator; files of other programs may
    // keep more bytes after it inside the header.
    for (int at = 0; at + kDescriptorSize <= descriptors.size() && descriptors[at] != kHeaderEnd;
         at += kDescriptorSize) {
        Field field;
        field.descriptor = descriptors.mid(at, kDescriptorSize);
        field.type = field.descriptor[11];
        field.length = static_cast<unsigned char>(field.descriptor[16]);
        field.decimals = static_cast<unsigned char>(field.descriptor[17]);
        field.offset = offset;
        offset += field.length;
        fields_.push_back(field);
    }
    // Fields that would run past the record length make the file unreadable here instead of
    // corrupting record_ later.
    if (offset > recordLength())
        failRead();
    // The file's mark replaces any code page set before Open.
    codePage_ = codePageOfMark(static_cast<unsigned char>(header_[29]));
}

void TDBF::ReadRecord()
{
    if (current_ <= 0)
        return;
    if (!file_->read(recordPosition(current_), recordLength(), &record_))
        fail(QStringLiteral("ReadRecord: Ошибка чтения записи"));
    recordChanged_ = false;
}

void TDBF::WriteHeader(bool withDescriptors)
{
    // Without descriptors only the 32-byte image is written, and the descriptors on disk are left
    // untouched.
    QByteArray bytes = header_;
    if (withDescriptors) {
        int offset = 1;
        for (Field& field : fields_) {
            field.offset = offset;
            offset += field.length;
            bytes += field.descriptor;
        }
        bytes += kHeaderEnd;
    }
    if (!file_->write(0, bytes))
        fail(QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла"));
    headerChanged_ = false;
}

void TDBF::WriteRecord()
{
    // Once per opening: reading the clock costs more than writing a record.
    if (!dateChecked_) {
        const QDate today = today_();
        // The header stores the year minus 1900 in byte 1, the month in byte 2 and the day in byte
        // 3; any difference marks the header for rewriting.
        if (getUInt(header_, 1, 1) + 1900 != quint64(today.year()) ||
            getUInt(header_, 2, 1) != quint64(today.month()) || getUInt(header_, 3, 1) != quint64(today.day()))
            SetDbfDate(today);
        dateChecked_ = true;
    }
    if (current_ <= 0 || !file_->write(recordPosition(current_), record_))
        fail(QStringLiteral("WriteRecord: Ошибка сохранения записи"));
    recordChanged_ = false;
}

void TDBF::SetDbfDate(const QDate& date)
{
    // One byte holds year - 1900, so only 1900 to 2155 fit.
    if (!date.isValid() || date.year() < 1900 || date.year() > 1900 + 255)
        fail(QStringLiteral("SetDbfDate: Неверное значение даты"));
    header_[1] = char(date.year() - 1900);
    header_[2] = char(date.month());
    header_[3] = char(date.day());
    // Sent with the header when the file is finished.
    headerChanged_ = true;
}

void TDBF::Append()
{
    if (!IsOpen())
        fail(QStringLiteral("Append: Ошибка сохранения записи"));
    if (recordChanged_)
        WriteRecord();
    // The count changes only in memory here; finishFile writes it to the header.
    ++recordCount_;
    putUInt(header_, 4, quint64(recordCount_), 4);
    headerChanged_ = true;
    current_ = recordCount_;
    // The blank record is written with its data, or blank, by the next
    // WriteRecord; the header and the end mark when the file is finished.
    record_ = QByteArray(recordLength(), ' ');
    recordChanged_ = true;
}

void TDBF::Last()
{
    if (!IsOpen() || recordCount_ == 0)
        fail(QStringLiteral("Last: В файле нет записей"));
    if (recordChanged_)
        WriteRecord();
    current_ = recordCount_;
    ReadRecord();
}

QByteArray TDBF::encodeText(const QString& text) const
{
    // Code page 1 selects 866; 0, 2 and any other value select Windows-1251.
    const SingleByteCodePage& page =
        codePage_ == 1 ? SingleByteCodePage::dos866() : SingleByteCodePage::windows1251();
    return page.encode(text);
}

QByteArray TDBF::formatValue(const Field& field, const QString& text, bool* ok) const
{
    *ok = true;
    switch (field.type) {
    case 'L': {
        const QString word = text.trimmed().toUpper();
        if (word == u"TRUE" || word == u"YES")
            return "T";
        if (word == u"FALSE" || word == u"NO")
            return "F";
        // Any other word still counts as success and stores a blank.
        return " ";
    }
    case 'D': {
        QByteArray out;
        *ok = dateText(text, &out);
        return out;
    }
    case 'F':
    case 'N': {
        double value = 0;
        *ok = parseNumber(text, &value);
        return *ok ? fixedText(value, field.decimals).toLatin1() : QByteArray();
    }
    // C fields, and any other type read from a file, are stored as encoded text.
    default:
        // A NUL would end the text for dBase readers.
        return encodeText(NulsAsBlanks(text));
    }
}

void TDBF::SetFieldData(int field, const QString& text)
{
    // The field number is checked against fields_ before IsOpen, so on a closed table this fails
    // as a bad field number.
    if (field < 1 || field > FieldCount())
        fail(QStringLiteral("SetFieldData: Неверный номер поля: ") + QString::number(field));
    const auto where = [&] { return QStringLiteral("Ряд: %1, Поле: %2").arg(current_).arg(field); };
    if (!IsOpen() || current_ <= 0)
        fail(QStringLiteral("SetFieldData: Ошибка данных - ") + where());
    const Field& f = fields_[field - 1];
    const QString value = cutTrailingBlanks(text);
    QByteArray formatted;
    // An empty value skips formatting, so the padding below blanks the whole field.
    if (!value.isEmpty()) {
        bool ok = false;
        formatted = formatValue(f, value, &ok);
        if (!ok)
            fail(QStringLiteral("SetFieldData: Ошибка данных - ") + where());
    }
    // The check uses the encoded bytes: 1e15 in an F16.2 field becomes "1000000000000000.00", 19
    // bytes, and fails.
    if (formatted.size() > f.length)
        fail(QStringLiteral("SetFieldData: Недопустимый размер данных\r") + where());
    const QByteArray padding(f.length - formatted.size(), ' ');
    // Numbers are padded on the left: 12.5 in an F16.2 field becomes 11 blanks followed by
    // "12.50".
    const bool rightAligned = f.type == 'F' || f.type == 'M' || f.type == 'N';
    // f.offset counts from 1, which skips the flag byte at position 0.
    record_.replace(f.offset, f.length, rightAligned ? padding + formatted : formatted + padding);
    recordChanged_ = true;
}

} // namespace velmora::output
