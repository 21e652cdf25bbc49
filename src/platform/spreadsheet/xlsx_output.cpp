// The workbook model's parts written through libxlsxwriter.
#include "platform/spreadsheet/xlsx_output.h"

#include "platform/files/error_text.h"
#include "platform/spreadsheet/formula_values.h"
#include "platform/spreadsheet/number_formats.h"
#include "platform/spreadsheet/page_setup.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/style_table.h"
#include "platform/spreadsheet/utf8_units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace velmora::sheet {

namespace {

constexpr int kMaxCellText = 32767;

// Hands the model's packed RGB value to the library unchanged, except 0, which is swapped for the
// library's black constant.
lxw_color_t lxwColor(Color color)
{
    // libxlsxwriter reads 0 as "no colour": black has its own constant.
    const std::uint32_t rgb = color.rgb();
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb);
}

// Maps a line style and weight to one library border code. Dash, DashDot and DashDotDot have only
// two widths there, so Medium and Thick take the medium variant and Hairline or Thin take the
// plain one. Dot, Double and SlantDashDot ignore the weight.
std::uint8_t lxwBorder(const Border& b)
{
    const bool medium = b.weight == BorderWeight::Medium;
    switch (b.style) {
    case LineStyle::None:
        return LXW_BORDER_NONE;
    case LineStyle::Continuous:
        switch (b.weight) {
        case BorderWeight::Hairline:
            return LXW_BORDER_HAIR;
        case BorderWeight::Thin:
            return LXW_BORDER_THIN;
        case BorderWeight::Medium:
            return LXW_BORDER_MEDIUM;
        case BorderWeight::Thick:
            return LXW_BORDER_THICK;
        }
        // Reached only when the weight holds a value outside the listed enumerators.
        return LXW_BORDER_THIN;
    case LineStyle::Dash:
        return medium || b.weight == BorderWeight::Thick ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case LineStyle::Dot:
        return LXW_BORDER_DOTTED;
    case LineStyle::Double:
        return LXW_BORDER_DOUBLE;
    case LineStyle::DashDot:
        return medium || b.weight == BorderWeight::Thick ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case LineStyle::DashDotDot:
        return medium || b.weight == BorderWeight::Thick ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case LineStyle::SlantDashDot:
        return LXW_BORDER_SLANT_DASH_DOT;
    }
    // Fallback for a style value outside the enumerators; alignment and vertical mappings below
    // end the same way.
    return LXW_BORDER_THIN;
}

// General maps to LXW_ALIGN_NONE, which leaves horizontal alignment unset; format() does not call
// this for General.
std::uint8_t lxwHAlign(HAlign a)
{
    switch (a) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcrossSelection:
        return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

std::uint8_t lxwVAlign(VAlign a)
{
    switch (a) {
    case VAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Justify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// Name and size are always set. Bold, italic, single underline and strikeout are set only when on.
// A colour of 0 is skipped, so the library's default font colour stays.
void applyFont(lxw_format* f, const Font& font)
{
    const QByteArray name = font.name.toUtf8();
    format_set_font_name(f, name.constData());
    format_set_font_size(f, font.size);
    if (font.bold)
        format_set_bold(f);
    if (font.italic)
        format_set_italic(f);
    if (font.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (font.strikeout)
        format_set_font_strikeout(f);
    if (font.color.rgb() != 0)
        format_set_font_color(f, lxwColor(font.color));
}

// Truncates by UTF-16 code units before encoding, e.g. a 40000-unit string keeps its first 32767
// units.
QByteArray cellText(const QString& text)
{
    return (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
}

// Model rows and columns are 1-based and the library's are 0-based, hence the "- 1" on each. Paper
// codes outside 1..255 are not sent because the call takes a byte. Negative fit counts become 0
// before narrowing. A print scale is sent only when pages are not fitted and it differs from 100.
// When any margin is set all four are passed, the unset ones as -1.
void writePageSetup(lxw_worksheet* ws, const PageSetup& p)
{
    if (p.landscape)
        worksheet_set_landscape(ws);
    if (p.paperSize > 0 && p.paperSize < 256)
        worksheet_set_paper(ws, std::uint8_t(p.paperSize));
    if (p.fitToPages)
        worksheet_fit_to_pages(ws, std::uint16_t(std::max(0, p.fitWidth)), std::uint16_t(std::max(0, p.fitHeight)));
    else if (p.scale != 100)
        worksheet_set_print_scale(ws, std::uint16_t(p.scale));
    if (p.marginLeft || p.marginRight || p.marginTop || p.marginBottom)
        worksheet_set_margins(ws, p.marginLeft.value_or(-1), p.marginRight.value_or(-1), p.marginTop.value_or(-1),
                              p.marginBottom.value_or(-1));
    if (p.centerHorizontally)
        worksheet_center_horizontally(ws);
    if (p.centerVertically)
        worksheet_center_vertically(ws);
    if (p.repeatRows)
        worksheet_repeat_rows(ws, lxw_row_t(p.repeatRows->first - 1), lxw_row_t(p.repeatRows->second - 1));
    if (p.printArea)
        worksheet_print_area(ws, lxw_row_t(p.printArea->first.row - 1), lxw_col_t(p.printArea->first.column - 1),
                             lxw_row_t(p.printArea->last.row - 1), lxw_col_t(p.printArea->last.column - 1));
}

// The target checked before the temporary file is claimed beside it.
const QString& checkedTarget(const QString& path, const QString& templatePath)
{
    const QFileInfo target(path);
    // Rejects an empty path and a path whose file-name part is empty, such as one ending in a
    // separator.
    if (path.isEmpty() || target.fileName().isEmpty())
        throw SheetError(QStringLiteral("Не задано имя файла для сохранения книги"));
    // For a relative path the folder is resolved against the current directory.
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw SheetError(QStringLiteral("Папка \"%1\" не существует").arg(folder.absolutePath()));
    if (target.isDir())
        throw SheetError(QStringLiteral("\"%1\" — это папка, а не файл").arg(path));
    // Canonical paths catch the template reached by another spelling or a link. The exists() test
    // matters because canonicalFilePath() is empty for a missing file, and two empty strings would
    // otherwise compare equal.
    if (!templatePath.isEmpty() && target.exists() &&
        target.canonicalFilePath() == QFileInfo(templatePath).canonicalFilePath())
        throw SheetError(QStringLiteral("Нельзя сохранить книгу поверх шаблона \"%1\"").arg(path));
    // Returns the argument itself so the constructor can validate inside its member initializer,
    // before the temporary file is made.
    return path;
}

// Shared empty row handed out for row numbers the store does not hold, so callers always get a
// reference.
const StoredRow kEmptyRow;

} // namespace

// Row 1 is rows[0]; row 0, negative rows and rows past the end give kEmptyRow.
const StoredRow& storedRow(const SheetStore& s, int row)
{
    return row >= 1 && std::size_t(row) <= s.rows.size() ? s.rows[std::size_t(row - 1)] : kEmptyRow;
}

// Stored rows alone can end before a hyperlink or the first row of a merge. With 10 stored rows
// and a link at row 14 this gives 14, so writeSheet's loop reaches row 14. Only a merge's first
// row counts, since the merge is written on that row.
int lastUsedRow(const SheetStore& s)
{
    int last = int(s.rows.size());
    for (const Hyperlink& l : s.hyperlinks)
        last = std::max(last, l.range.first.row);
    for (const CellRange& m : s.merges)
        last = std::max(last, m.first.row);
    return last;
}

// path_ comes from checkedTarget, so a bad target throws before temp_ is built from the absolute
// target path. An invalid temp_ is reported as no write access to the folder.
SaveTarget::SaveTarget(const QString& path, const QString& templatePath)
    : path_(checkedTarget(path, templatePath)), temp_(QFileInfo(path).absoluteFilePath())
{
    if (!temp_.isValid())
        throw SheetError(
            QStringLiteral("Нет доступа на запись в папку \"%1\"").arg(QFileInfo(path).absoluteDir().absolutePath()));
}

// The workbook is only complete on disk after XlsxOutput::close(), so commit must follow it. A
// failed replacement throws naming the target path.
void SaveTarget::commit()
{
    if (!temp_.replaceTarget())
        throw SheetError(QStringLiteral("Не удалось сохранить книгу \"%1\": файл занят или нет прав на запись")
                             .arg(path_));
}

// Constant-memory mode makes the library write rows out as it goes, which is why rows are written
// in ascending order and merges go out with their first row. zip64 is enabled so large workbooks
// can be stored. The library writes to the temporary path, while errors name the real target.
XlsxOutput::XlsxOutput(const StyleTable& styles, const SaveTarget& target, bool constantMemory)
    : styles_(styles), constantMemory_(constantMemory), shownName_(target.path())
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(target.temporaryPath());
    wb_ = workbook_new_opt(name.constData(), &options);
    if (!wb_)
        throw SheetError(QStringLiteral("Не удалось создать файл \"%1\"").arg(shownName_));
}

// Closes a workbook that close() was not called on; its result is not checked here.
XlsxOutput::~XlsxOutput()
{
    if (wb_)
        workbook_close(wb_);
}

// wb_ is cleared first so the destructor never closes the same workbook again, even when this
// throws. errno is reset so a stale value from earlier calls is not taken for this close's reason.
void XlsxOutput::close()
{
    lxw_workbook* wb = wb_;
    wb_ = nullptr;
    errno = 0;
    const lxw_error rc = workbook_close(wb);
    // The library says only that the zip file could not be written; the
    // system's reason is still in errno.
    const QString noRoom = NoRoomText(errno);
    // A non-empty NoRoomText result is reported in place of the library's message.
    if (rc != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("Не удалось записать книгу \"%1\": %2")
                             .arg(shownName_, noRoom.isEmpty() ? QString::fromUtf8(lxw_strerror(rc)) : noRoom));
}

// Turns a failed library call into a SheetError naming the 1-based cell in A1 form and the sheet.
void XlsxOutput::check(lxw_error rc, const SheetStore& sheet, int row, int column)
{
    if (rc != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("Не удалось записать ячейку %1 листа \"%2\": %3")
                             .arg(toA1(CellRef{row, column}), sheet.name, QString::fromUtf8(lxw_strerror(rc))));
}

// Style 0 means no format, and the library's default applies. Each other style id gets one
// lxw_format, created on first use from the style table and cached in formats_. Later cells with
// the same id reuse it.
lxw_format* XlsxOutput::format(std::uint32_t style)
{
    if (style == 0)
        return nullptr;
    auto it = formats_.find(style);
    if (it != formats_.end())
        return it->second;
    const CellStyle& s = styles_.at(style);
    lxw_format* f = workbook_add_format(wb_);
    applyFont(f, s.font);
    // A fill is written as a solid pattern in the fill colour.
    if (s.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxwColor(*s.fill));
    }
    if (!s.numberFormat.isEmpty()) {
        // A code with a built-in id (above 0) is sent by index, and any other code as a custom
        // format string.
        const int builtin = builtinNumberFormatId(s.numberFormat);
        if (builtin > 0) {
            format_set_num_format_index(f, std::uint8_t(builtin));
        } else {
            const QByteArray code = s.numberFormat.toUtf8();
            format_set_num_format(f, code.constData());
        }
    }
    if (s.hAlign != HAlign::General)
        format_set_align(f, lxwHAlign(s.hAlign));
    // vAlign is optional; the same setter takes vertical values, so both alignments can apply to
    // one format.
    if (s.vAlign)
        format_set_align(f, lxwVAlign(*s.vAlign));
    if (s.wrapText)
        format_set_text_wrap(f);
    // Indent is capped at 250 so it fits the byte the setter takes.
    if (s.indent > 0)
        format_set_indent(f, std::uint8_t(std::min(s.indent, 250)));
    // Cells are locked by default, so only the unlocked case needs a call.
    if (!s.locked)
        format_set_unlocked(f);
    // Sets one side of the border; a side without a line is left untouched, and a colour of 0
    // keeps the default border colour.
    auto side = [&](const Border& b, void (*setStyle)(lxw_format*, std::uint8_t),
                    void (*setColor)(lxw_format*, lxw_color_t)) {
        if (b.style == LineStyle::None)
            return;
        setStyle(f, lxwBorder(b));
        if (b.color.rgb() != 0)
            setColor(f, lxwColor(b.color));
    };
    side(s.left, format_set_left, format_set_left_color);
    side(s.right, format_set_right, format_set_right_color);
    side(s.top, format_set_top, format_set_top_color);
    side(s.bottom, format_set_bottom, format_set_bottom_color);
    // A diagonal is written only with a direction and a line; both flags together give the
    // up-and-down diagonal.
    if ((s.diagonalUp || s.diagonalDown) && s.diagonal.style != LineStyle::None) {
        format_set_diag_type(f, s.diagonalUp && s.diagonalDown ? LXW_DIAGONAL_BORDER_UP_DOWN
                                : s.diagonalUp                 ? LXW_DIAGONAL_BORDER_UP
                                                               : LXW_DIAGONAL_BORDER_DOWN);
        format_set_diag_border(f, lxwBorder(s.diagonal));
        if (s.diagonal.color.rgb() != 0)
            format_set_diag_color(f, lxwColor(s.diagonal.color));
    }
    formats_.emplace(style, f);
    return f;
}

// Rich-text runs need one format per distinct font. A linear search over fontFormats_ by equality
// returns an existing one, otherwise a new format carrying only the font is added.
lxw_format* XlsxOutput::fontFormat(const Font& font)
{
    for (auto& [known, f] : fontFormats_)
        if (known == font)
            return f;
    lxw_format* f = workbook_add_format(wb_);
    applyFont(f, font);
    fontFormats_.emplace_back(font, f);
    return f;
}

// Encodes into the reused buffer_, so the pointer stays valid only until the next call. Each
// UTF-16 unit yields at most 3 UTF-8 bytes, a surrogate pair 4 bytes for 2 units, plus the
// terminator. For 2 units the buffer is 7 bytes.
const char* XlsxOutput::utf8(const QString& text)
{
    const qsizetype length = std::min<qsizetype>(text.size(), kMaxCellText);
    buffer_.resize(std::size_t(length) * 3 + 1);
    char* out = buffer_.data();
    const std::size_t n = toUtf8Units(text.constData(), std::size_t(length), out);
    out[n] = '\0';
    return out;
}

void XlsxOutput::writeCell(lxw_worksheet* ws, const SheetStore& s, int row, int column, const StoredCell& cell,
                           FormulaValues* formulas, bool richText)
{
    const auto r = lxw_row_t(row - 1);
    const auto c = lxw_col_t(column - 1);
    lxw_format* f = format(cell.style);
    if (!cell.formula.isEmpty()) {
        // The formula goes with its result, so that a reader that does
        // not recalculate shows it; a formula of another form keeps the
        // value the cell holds.
        const QByteArray formula = cell.formula.toUtf8();
        // Values from FormulaValues take precedence over the stored value; without a FormulaValues
        // the stored value is used.
        const std::optional<CellValue> computed = formulas ? formulas->of(row, column) : std::nullopt;
        const CellValue& result = computed ? *computed : cell.value;
        if (result.isText() || result.type() == CellType::Error) {
            const QByteArray text = cellText(result.textValue());
            check(worksheet_write_formula_str(ws, r, c, formula.constData(), f, text.constData()), s, row,
                  column);
        } else {
            check(worksheet_write_formula_num(ws, r, c, formula.constData(), f, result.toNumber()), s, row,
                  column);
        }
        return;
    }
    switch (cell.value.type()) {
    case CellType::Empty:
        check(worksheet_write_blank(ws, r, c, f), s, row, column);
        return;
    case CellType::Number:
    case CellType::Date:
        check(worksheet_write_number(ws, r, c, cell.value.toNumber(), f), s, row, column);
        return;
    case CellType::Boolean:
        check(worksheet_write_boolean(ws, r, c, cell.value.toNumber() != 0, f), s, row, column);
        return;
    // A plain error value is written as a formula of the error text with result 0, e.g. "#N/A"
    // becomes "=#N/A".
    case CellType::Error: {
        const QByteArray formula = (u'=' + cell.value.textValue()).toUtf8();
        check(worksheet_write_formula_num(ws, r, c, formula.constData(), f, 0), s, row, column);
        return;
    }
    case CellType::Text:
        break;
    }
    const QString& text = cell.value.textValue();
    auto rich = richText ? s.richText.find(CellRef{row, column}) : s.richText.end();
    // Rich text is used only when allowed for this cell, the text is non-empty and it fits the
    // cell limit; otherwise the plain string below is written.
    if (rich != s.richText.end() && !text.isEmpty() && text.size() <= kMaxCellText) {
        std::vector<QByteArray> pieces;
        std::vector<lxw_rich_string_tuple> tuples;
        for (const RichRun& run : rich->second) {
            // Runs with no length or starting past the text are skipped; mid() clips a run that
            // overruns the end.
            if (run.length <= 0 || run.start >= text.size())
                continue;
            pieces.push_back(text.mid(run.start, run.length).toUtf8());
            tuples.push_back(lxw_rich_string_tuple{fontFormat(run.font), nullptr});
        }
        std::vector<lxw_rich_string_tuple*> list;
        // Pointers are taken only after both vectors are filled, because pushing into tuples could
        // move its elements and leave earlier pointers dangling. The list is null-terminated for
        // the library.
        for (std::size_t i = 0; i < tuples.size(); ++i) {
            tuples[i].string = pieces[i].data();
            list.push_back(&tuples[i]);
        }
        list.push_back(nullptr);
        // With fewer than two usable runs the text falls through to a plain string.
        if (tuples.size() >= 2) {
            check(worksheet_write_rich_string(ws, r, c, list.data(), f), s, row, column);
            return;
        }
    }
    check(worksheet_write_string(ws, r, c, utf8(text), f), s, row, column);
}

// A link is placed only on the first cell of its range. Address plus sub-address gives
// "address#sub", and a sub-address alone becomes an "internal:" link. An address without "://"
// that is not a mailto: address gets the "external:" prefix, e.g. "report.xlsx" becomes
// "external:report.xlsx". Empty shown text is passed as null.
void XlsxOutput::writeLink(lxw_worksheet* ws, const SheetStore& s, const Hyperlink& link, const StoredCell* cell,
                           FormulaValues* formulas)
{
    const int row = link.range.first.row;
    const int column = link.range.first.column;
    QString url = link.address;
    if (url.isEmpty() && link.subAddress.isEmpty())
        return;
    if (url.isEmpty())
        url = QStringLiteral("internal:") + link.subAddress;
    else if (!link.subAddress.isEmpty())
        url += u'#' + link.subAddress;
    else if (!url.contains(QLatin1String("://")) && !url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        url = QStringLiteral("external:") + url;
    const QByteArray target = url.toUtf8();
    lxw_format* f = format(cell ? cell->style : 0);
    const QByteArray shown = cellText(cell ? cell->value.toText() : QString());
    lxw_error rc = worksheet_write_url_opt(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), target.constData(), f,
                                           shown.isEmpty() ? nullptr : shown.constData(), nullptr);
    if (rc == LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED || rc == LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED)
        return; // beyond what the format can hold: the cell keeps its text
    check(rc, s, row, column);
    // write_url replaced the cell by a string: put a number or formula back.
    if (cell && (!cell->formula.isEmpty() || cell->value.type() != CellType::Text))
        writeCell(ws, s, row, column, *cell, formulas, false);
}


// Orders the links by their first cell; writeRow walks the next_ cursor forward, so rows must be
// written in ascending order. The map holds pointers into links, which must outlive this object
// unchanged.
XlsxOutput::Links::Links(const std::vector<Hyperlink>& links)
{
    for (const Hyperlink& l : links)
        byCell_.emplace(l.range.first, &l);
    next_ = byCell_.begin();
}

lxw_worksheet* XlsxOutput::addSheet(const SheetStore& s)
{
    const QByteArray name = s.name.toUtf8();
    // A null worksheet is reported as an invalid sheet name.
    lxw_worksheet* ws = workbook_add_worksheet(wb_, name.constData());
    if (!ws)
        throw SheetError(QStringLiteral("Недопустимое имя листа \"%1\"").arg(s.name));

    // Columns: consecutive columns with equal settings go as one span.
    for (auto it = s.columns.begin(); it != s.columns.end();) {
        // The columns map is walked in column order. Columns 2, 3 and 4 with equal width, style,
        // hidden flag and outline level go out as one span, 0-based 1 to 3. A negative width means
        // the sheet's default width.
        auto next = it;
        int last = it->first;
        ++next;
        while (next != s.columns.end() && next->first == last + 1 && next->second.width == it->second.width &&
               next->second.style == it->second.style && next->second.hidden == it->second.hidden &&
               next->second.outlineLevel == it->second.outlineLevel) {
            last = next->first;
            ++next;
        }
        const StoredColumn& c = it->second;
        lxw_row_col_options opt{};
        opt.hidden = c.hidden;
        opt.level = c.outlineLevel;
        const double width = c.width >= 0 ? c.width : s.defaultColumnWidth;
        worksheet_set_column_opt(ws, lxw_col_t(it->first - 1), lxw_col_t(last - 1), width,
                                 c.style ? format(*c.style) : nullptr, &opt);
        it = next;
    }
    // A default height of 15 or one that is not positive leaves the library's default row.
    if (s.defaultRowHeight != 15 && s.defaultRowHeight > 0)
        worksheet_set_default_row(ws, s.defaultRowHeight, LXW_FALSE);

    // Before any row: row-by-row output refuses ranges above its row.
    if (s.autoFilter)
        check(worksheet_autofilter(ws, lxw_row_t(s.autoFilter->first.row - 1), lxw_col_t(s.autoFilter->first.column - 1),
                                   lxw_row_t(s.autoFilter->last.row - 1), lxw_col_t(s.autoFilter->last.column - 1)),
              s, s.autoFilter->first.row, s.autoFilter->first.column);
    return ws;
}

void XlsxOutput::writeRow(lxw_worksheet* ws, const SheetStore& s, int rowNumber, const StoredRow& row, Links& links,
                          FormulaValues* formulas, const std::vector<bool>* richText, bool withMerges)
{
    const auto row0 = lxw_row_t(rowNumber - 1);
    // Row options are sent only when something differs from a plain row; a row without its own
    // height gets the sheet default.
    if (row.height > 0 || row.style || row.outlineLevel || row.hidden || row.collapsed) {
        lxw_row_col_options opt{};
        opt.hidden = row.hidden;
        opt.level = row.outlineLevel;
        opt.collapsed = row.collapsed;
        const double height = row.height > 0 ? row.height : s.defaultRowHeight;
        worksheet_set_row_opt(ws, row0, height, row.style ? format(*row.style) : nullptr, &opt);
    }
    auto& link = links.next_;
    const auto linkEnd = links.byCell_.end();
    // Gives the stored cell of a 1-based column in this row, or null past the row's end.
    auto cellAt = [&row](int column) -> const StoredCell* {
        return std::size_t(column) <= row.cells.size() ? &row.cells[std::size_t(column - 1)] : nullptr;
    };
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        const int column = int(c + 1);
        // Links that come before this cell in cell order and were not yet written go out first,
        // keeping output in ascending order.
        while (link != linkEnd && link->first < CellRef{rowNumber, column}) {
            writeLink(ws, s, *link->second, cellAt(link->first.column), formulas);
            ++link;
        }
        // A linked cell is written through writeLink, which also restores a non-text value, so the
        // plain write is skipped.
        if (link != linkEnd && link->first == CellRef{rowNumber, column}) {
            writeLink(ws, s, *link->second, cellAt(column), formulas);
            ++link;
            continue;
        }
        const StoredCell& cell = row.cells[c];
        // Without a richText vector every cell may use rich text; with one, only columns whose
        // flag is set.
        if (!cell.isBlank())
            writeCell(ws, s, rowNumber, column, cell, formulas, richText ? c < richText->size() && (*richText)[c] : true);
    }
    // Links in this row past its last stored cell.
    while (link != linkEnd && link->first.row == rowNumber) {
        writeLink(ws, s, *link->second, cellAt(link->first.column), formulas);
        ++link;
    }
    // In constant-memory mode a merge must be written while its first row is current, using that
    // row's cells.
    if (withMerges)
        for (const CellRange& m : s.merges)
            if (m.first.row == rowNumber)
                writeMerge(ws, s, m, cellAt, formulas);
}

void XlsxOutput::writeSheet(lxw_worksheet* ws, const SheetStore& s, bool active)
{
    // Values of formulas are prepared once per sheet and shared by every row.
    FormulaValues formulas(s);
    Links links(s.hyperlinks);
    const int last = lastUsedRow(s);
    // Every row up to the last used one is visited, missing rows as the empty row, so links and
    // merges on rows without cells still get written.
    for (int row = 1; row <= last; ++row)
        writeRow(ws, s, row, storedRow(s, row), links, &formulas, nullptr, constantMemory_);
    // Outside constant-memory mode merges go out after all rows, looking cells up in the sheet
    // store.
    if (!constantMemory_)
        writeMerges(ws, s, &formulas);
    finishSheet(ws, s, active);
}

void XlsxOutput::writeMerges(lxw_worksheet* ws, const SheetStore& s, FormulaValues* formulas)
{
    for (const CellRange& m : s.merges)
        writeMerge(ws, s, m, [&s, &m](int column) { return s.cell(m.first.row, column); }, formulas);
}

void XlsxOutput::writeMerge(lxw_worksheet* ws, const SheetStore& s, const CellRange& m,
                            const std::function<const StoredCell*(int column)>& firstRowCell, FormulaValues* formulas)
{
    // merge_range writes the first cell as a string: write the merge with the
    // first cell's format, then put its value back.
    const StoredCell* first = firstRowCell(m.first.column);
    // firstRowCell supplies the cells of the merge's first row: the current row's cells in
    // row-by-row output, otherwise the store's.
    lxw_format* f = format(first ? first->style : 0);
    check(worksheet_merge_range(ws, lxw_row_t(m.first.row - 1), lxw_col_t(m.first.column - 1),
                                lxw_row_t(m.last.row - 1), lxw_col_t(m.last.column - 1), "", f),
          s, m.first.row, m.first.column);
    if (first && !first->isBlank())
        writeCell(ws, s, m.first.row, m.first.column, *first, formulas, true);
    // Formats of the other cells of the block are kept too.
    for (int r = m.first.row; r <= m.last.row; ++r)
        for (int c = m.first.column; c <= m.last.column; ++c) {
            if (r == m.first.row && c == m.first.column)
                continue;
            const StoredCell* other = r == m.first.row ? firstRowCell(c) : s.cell(r, c);
            if (other && other->style)
                worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), format(other->style));
        }
}

// Outline symbols are shown, below unless summaryAbove and to the right unless summaryLeft, with
// automatic outline styling off.
void XlsxOutput::finishSheet(lxw_worksheet* ws, const SheetStore& s, bool active)
{
    worksheet_outline_settings(ws, LXW_TRUE, s.summaryAbove ? LXW_FALSE : LXW_TRUE, s.summaryLeft ? LXW_FALSE : LXW_TRUE,
                               LXW_FALSE);
    writePageSetup(ws, s.page);
    // freezeAt is the first unfrozen cell, 1-based. At row 2, column 1 this freezes row 1 and no
    // columns: panes at (1, 0).
    if (s.freezeAt.row > 1 || s.freezeAt.column > 1)
        worksheet_freeze_panes(ws, lxw_row_t(std::max(0, s.freezeAt.row - 1)),
                               lxw_col_t(std::max(0, s.freezeAt.column - 1)));
    // The active cell is selected as a one-cell range.
    if (s.activeCell.isValid())
        worksheet_set_selection(ws, lxw_row_t(s.activeCell.row - 1), lxw_col_t(s.activeCell.column - 1),
                                lxw_row_t(s.activeCell.row - 1), lxw_col_t(s.activeCell.column - 1));
    if (active)
        worksheet_activate(ws);
}

} // namespace velmora::sheet
