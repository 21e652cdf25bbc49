/*
 * Works out the results of a sheet's formulas by recursive descent. FormulaValues::of finds a
 * cell's formula, refuses cells already in progress or chains that are too deep, runs an
 * Evaluation over the text and caches the outcome, nullopt included, in known_. Evaluation walks
 * expression, term, factor and primary, passing Operands that hold a number, an error or a range
 * of cells. A range turns into a value only through scalar, through the final step of of, or
 * inside SUM and SUBTOTAL. Referenced cells are read through shown, which calls of again, so
 * evaluation recurses from cell to cell while working_ holds the chain in progress.
 */
#include "platform/spreadsheet/formula_values.h"

#include "platform/spreadsheet/cell_ref.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/sheet_store.h"

#include <cmath>

namespace velmora::sheet {

namespace {

// Formulas that refer to formulas further than this are left to the
// spreadsheet rather than followed down the stack.
constexpr std::size_t kDeepestChain = 1000;

const QString kValueError = QStringLiteral("#VALUE!");
const QString kDivisionError = QStringLiteral("#DIV/0!");
const QString kNumberError = QStringLiteral("#NUM!");

// One step's result: a number, an error, or the cells a reference names.
struct Operand {
    enum class Kind { Number, Error, Cells };
    Kind kind = Kind::Number;
    double number = 0;
    QString error;
    CellRange cells;

    // A non-finite result becomes #NUM! instead of an infinite number: for example 1E308*10
    // overflows to infinity and yields #NUM!.
    static Operand of(double value)
    {
        Operand o;
        if (!std::isfinite(value))
            return failed(kNumberError);
        o.number = value;
        return o;
    }
    static Operand failed(const QString& error)
    {
        Operand o;
        o.kind = Kind::Error;
        o.error = error;
        return o;
    }
    static Operand reference(const CellRange& cells)
    {
        Operand o;
        o.kind = Kind::Cells;
        o.cells = cells;
        return o;
    }
    bool isError() const { return kind == Kind::Error; }
};

// A cell's value as arithmetic takes it.
Operand arithmeticValue(const CellValue& value)
{
    switch (value.type()) {
    case CellType::Empty:
        return Operand::of(0);
    case CellType::Number:
    case CellType::Date:
    case CellType::Boolean:
        return Operand::of(value.toNumber());
    case CellType::Error:
        return Operand::failed(value.textValue());
    case CellType::Text:
        break;
    }
    // A number stored as text counts as that number: " 12.5 " trims to 12.5, while "abc" gives
    // #VALUE!.
    const QString text = value.textValue().trimmed();
    // An empty text is saved as an empty cell.
    if (text.isEmpty())
        return Operand::of(0);
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? Operand::of(number) : Operand::failed(kValueError);
}

// These characters make up one word, which can be a number ("1.5E3"), a reference or range
// ("$C$2", "A1:B3") or a function name. ':' belongs to the word so that a whole range reaches
// parseRange at once.
bool isWordChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == ':' ||
           c == '_' || c == '.';
}

bool isDigit(QChar ch)
{
    return ch.unicode() >= '0' && ch.unicode() <= '9';
}

// Recursive descent over one formula; nullopt as soon as a part is of a
// form it does not know.
class Evaluation {
public:
    Evaluation(const QString& text, FormulaValues& values, const SheetStore& sheet)
        : text_(text), values_(values), sheet_(sheet)
    {
    }

    std::optional<Operand> formula()
    {
        // The text is taken to start with "=". Anything left over after the expression makes the
        // whole formula unknown.
        pos_ = 1; // past "="
        std::optional<Operand> result = expression();
        skipBlanks();
        if (!result || pos_ != text_.size())
            return std::nullopt;
        return result;
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }
    bool take(QChar ch)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == ch) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A reference of one cell becomes that cell's value; a wider one is
    // not taken by arithmetic here.
    std::optional<Operand> scalar(const std::optional<Operand>& operand)
    {
        // Numbers, errors and nullopt pass through unchanged. Only a one-cell range is read.
        if (!operand || operand->kind != Operand::Kind::Cells)
            return operand;
        if (operand->cells.first != operand->cells.last)
            return std::nullopt;
        return arithmeticValue(values_.shown(operand->cells.first.row, operand->cells.first.column));
    }

    std::optional<Operand> expression()
    {
        std::optional<Operand> left = term();
        while (left) {
            const bool plus = take(u'+');
            if (!plus && !take(u'-'))
                break;
            // Operands are turned into values only once an operator is seen. A bare "=A1:B2"
            // therefore reaches of as Cells. An error on the left stays the result, but the right
            // side is still parsed so that pos_ moves past it.
            left = scalar(left);
            std::optional<Operand> right = scalar(term());
            if (!left || !right)
                return std::nullopt;
            if (!left->isError())
                left = right->isError() ? right
                                        : Operand::of(plus ? left->number + right->number : left->number - right->number);
        }
        return left;
    }

    std::optional<Operand> term()
    {
        std::optional<Operand> left = factor();
        while (left) {
            const bool times = take(u'*');
            if (!times && !take(u'/'))
                break;
            left = scalar(left);
            std::optional<Operand> right = scalar(factor());
            if (!left || !right)
                return std::nullopt;
            // The right factor has already been parsed, so continuing keeps pos_ correct while the
            // earlier error stays the result.
            if (left->isError())
                continue;
            if (right->isError())
                left = right;
            else if (times)
                left = Operand::of(left->number * right->number);
            else
                left = right->number == 0 ? Operand::failed(kDivisionError)
                                          : Operand::of(left->number / right->number);
        }
        return left;
    }

    std::optional<Operand> factor()
    {
        // Unary minus applies to a value, so "-A1:B2" is unknown. An error passes through
        // unnegated. "--A1" recurses twice.
        if (take(u'-')) {
            std::optional<Operand> value = scalar(factor());
            if (value && !value->isError())
                value->number = -value->number;
            return value;
        }
        if (take(u'+'))
            return factor();
        return primary();
    }

    std::optional<Operand> primary()
    {
        // The inner operand is returned as it is, so "(A1)" is still a reference when SUM receives
        // it.
        if (take(u'(')) {
            std::optional<Operand> inner = expression();
            if (!take(u')'))
                return std::nullopt;
            return inner;
        }
        skipBlanks();
        const qsizetype start = pos_;
        while (pos_ < text_.size() && isWordChar(text_[pos_]))
            ++pos_;
        // An exponent's sign belongs to the number ("1E+5").
        if (pos_ > start && isDigit(text_[start]) && pos_ < text_.size() &&
            (text_[pos_] == u'+' || text_[pos_] == u'-') && text_[pos_ - 1].toUpper() == u'E') {
            ++pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_]))
                ++pos_;
        }
        const QString word = text_.mid(start, pos_ - start);
        if (word.isEmpty())
            return std::nullopt;
        // The whole word must read as a double. "1.2.3" or a row range such as "1:3" fails to read
        // and makes the formula unknown.
        if (isDigit(word[0]) || word[0] == u'.') {
            bool ok = false;
            const double number = word.toDouble(&ok);
            return ok ? std::optional<Operand>(Operand::of(number)) : std::nullopt;
        }
        // A function call is recognised only when '(' follows the name with no blank in between.
        if (pos_ < text_.size() && text_[pos_] == u'(') {
            ++pos_;
            return function(word.toUpper());
        }
        try {
            // Forms that parseRange rejects throw SheetError, and the formula is then unknown.
            return Operand::reference(parseRange(word));
        } catch (const SheetError&) {
            return std::nullopt; // a name, TRUE, a whole column...
        }
    }

    // SUM(...) and SUBTOTAL(9, ...).
    std::optional<Operand> function(const QString& name)
    {
        bool subtotal = false;
        if (name == QLatin1String("SUBTOTAL")) {
            // The first argument must come out as exactly 9 and be followed by a comma. Any other
            // kind of subtotal is not handled here.
            const std::optional<Operand> kind = scalar(expression());
            if (!kind || kind->isError() || kind->number != 9 || !take(u','))
                return std::nullopt;
            subtotal = true;
        } else if (name != QLatin1String("SUM")) {
            return std::nullopt;
        }
        double sum = 0;
        std::optional<Operand> failure;
        // "SUM()" gives 0.
        if (!take(u')')) {
            do {
                const std::optional<Operand> argument = expression();
                if (!argument)
                    return std::nullopt;
                // Once an error is found, the remaining arguments are still parsed, both to
                // advance pos_ and to reject unknown forms, but they are not added. The first
                // error wins.
                if (failure)
                    continue;
                // Any reference, even a single cell as in SUM(A1), goes through addNumbers. Text
                // there is skipped instead of giving #VALUE!.
                if (argument->kind == Operand::Kind::Cells)
                    failure = addNumbers(argument->cells, subtotal, sum);
                else if (argument->isError())
                    failure = argument;
                else
                    sum += argument->number;
            } while (take(u','));
            if (!take(u')'))
                return std::nullopt;
        }
        return failure ? failure : Operand::of(sum);
    }

    // Adds the numbers of the range; an error in it is the result.
    std::optional<Operand> addNumbers(const CellRange& range, bool subtotal, double& sum)
    {
        // The range is clipped to the stored rows and, for each row, to its stored cells. B2:D100
        // on a sheet with 10 rows reads rows 2 to 10. Indexes are 1-based.
        const int lastRow = std::min<int>(range.last.row, int(sheet_.rows.size()));
        for (int r = range.first.row; r <= lastRow; ++r) {
            const auto& cells = sheet_.rows[std::size_t(r - 1)].cells;
            const int lastColumn = std::min<int>(range.last.column, int(cells.size()));
            for (int c = range.first.column; c <= lastColumn; ++c) {
                const StoredCell& cell = cells[std::size_t(c - 1)];
                // A subtotal leaves out the subtotals inside its range.
                if (subtotal && cell.formula.contains(QLatin1String("SUBTOTAL("), Qt::CaseInsensitive))
                    continue;
                // Plain cells give their stored value. Formula cells go through shown, which may
                // evaluate them in turn.
                const CellValue value = cell.formula.isEmpty() ? cell.value : values_.shown(r, c);
                if (value.type() == CellType::Error)
                    return Operand::failed(value.textValue());
                // Booleans and texts in a range are not added.
                if (value.type() == CellType::Number || value.type() == CellType::Date)
                    sum += value.toNumber();
            }
        }
        return std::nullopt;
    }

    const QString& text_;
    FormulaValues& values_;
    const SheetStore& sheet_;
    qsizetype pos_ = 0;
};

// The row goes into the high bits and the column into the low 16 bits. Row 3, column 2 gives (3 <<
// 16) | 2 = 196610.
long long keyOf(int row, int column)
{
    return (static_cast<long long>(row) << 16) | column;
}

} // namespace

std::optional<CellValue> FormulaValues::of(int row, int column)
{
    const StoredCell* cell = sheet_.cell(row, column);
    if (!cell || cell->formula.isEmpty())
        return std::nullopt;
    const long long key = keyOf(row, column);
    // nullopt is cached as well, so an unknown formula is parsed only once.
    if (auto known = known_.find(key); known != known_.end())
        return known->second;
    // A cell already in working_ closes a circle. That inner call returns nullopt without caching,
    // and shown then falls back to the stored value. The same happens once 1000 cells are in
    // progress.
    if (working_.count(key) || working_.size() >= kDeepestChain)
        return std::nullopt;

    working_.insert(key);
    // The Evaluation reads other cells through this object's shown, so this call can recurse into
    // of for other cells.
    const std::optional<Operand> result = Evaluation(cell->formula, *this, sheet_).formula();
    std::optional<CellValue> value;
    if (result) {
        switch (result->kind) {
        case Operand::Kind::Number:
            value = CellValue::number(result->number);
            break;
        case Operand::Kind::Error:
            value = CellValue::error(result->error);
            break;
        case Operand::Kind::Cells:
            // "=B7" shows B7; an empty cell shows 0.
            if (result->cells.first == result->cells.last) {
                const CellValue shownValue = shown(result->cells.first.row, result->cells.first.column);
                value = shownValue.isEmpty() ? CellValue::number(0) : shownValue;
            }
            break;
        }
    }
    // The key leaves working_ before caching. Whatever came out, nullopt included, is kept for
    // later calls.
    working_.erase(key);
    known_.emplace(key, value);
    return value;
}

CellValue FormulaValues::shown(int row, int column)
{
    const StoredCell* cell = sheet_.cell(row, column);
    if (!cell)
        return CellValue();
    // When of gives nullopt, the stored value is what the cell shows.
    if (!cell->formula.isEmpty())
        if (std::optional<CellValue> result = of(row, column))
            return *result;
    return cell->value;
}

} // namespace velmora::sheet
