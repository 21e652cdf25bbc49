// Price texts as suppliers, customers and catalogue files write them.
#include "storage/price_text.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace velmora;

namespace {

TEST(PriceText, ReadsThePriceAsWritten)
{
    enum Kind { Price, NoDigits, NotOnePrice };
    struct Case {
        QString text;
        Kind kind;
        double value;
        QString word; // the code a currency word sets, "" for none
    };
    const std::vector<Case> cases = {
        // Plain numbers.
        {"10,5", Price, 10.5, ""},
        {"10.5", Price, 10.5, ""},
        {"99.90", Price, 99.9, ""},
        {"12", Price, 12, ""},
        {"-3,25", Price, -3.25, ""},
        {"1,234.50", Price, 1234.5, ""},
        {"1.234,50", Price, 1234.5, ""},
        {"1,234", Price, 1.234, ""}, // one separator is the decimal one
        {"1E+3", Price, 1000, ""},
        // One number with currency words and signs.
        {"1 234,50 руб.", Price, 1234.5, "RUB"},
        {"$7", Price, 7, "USD"},
        {"7 USD", Price, 7, "USD"},
        {"15 EUR", Price, 15, "EUR"},
        {"20 evro", Price, 20, "EUR"},
        {"30 грн", Price, 30, "UAH"},
        {"40 бел. руб", Price, 40, "BYN"},
        {"50 BYN", Price, 50, "BYN"},
        {"60 р.", Price, 60, "RUB"},
        {"70 рублей", Price, 70, "RUB"},
        {"80 ₽", Price, 80, "RUB"},
        {"12,500 руб", Price, 12.5, "RUB"},
        {"100 руб./шт", Price, 100, "RUB"}, // the unit the price is for
        {"-5 руб", Price, -5, "RUB"},
        // A separator before the first digit is no decimal point.
        {"руб. 12,50", Price, 12.5, "RUB"},
        {"р.1200", Price, 1200, "RUB"},
        {"у.е. 15", Price, 15, ""},
        // Groups of three digits.
        {"1,234,567", Price, 1234567, ""},
        {"1.234.567", Price, 1234567, ""},
        {"1 234 567", Price, 1234567, ""},
        {"1\u00A0234\u00A0567,89 р.", Price, 1234567.89, "RUB"},
        {"1 234.50 USD", Price, 1234.5, "USD"},
        {"1.234.567,89 €", Price, 1234567.89, "EUR"},
        // The euro named in Russian and by its sign.
        {"15 евро", Price, 15, "EUR"},
        {"€ 20", Price, 20, "EUR"},
        {"EUR 30", Price, 30, "EUR"},
        {"Евро 40", Price, 40, "EUR"},
        // Two numbers, or a number whose words change what it means: the
        // supplier's figure cannot be told, and no currency is taken.
        {"10-15", NotOnePrice, 0, ""},
        {"10 - 15", NotOnePrice, 0, ""},
        {"1,5-2,5", NotOnePrice, 0, ""},
        {"5,00 / 6,00", NotOnePrice, 0, ""},
        {"2 шт. по 100", NotOnePrice, 0, ""},
        {"от 5 шт", NotOnePrice, 0, ""},
        {"от 100 до 200 руб", NotOnePrice, 0, ""},
        {"от 100 руб", NotOnePrice, 0, ""},
        {"1234 567", NotOnePrice, 0, ""}, // four leading digits group nothing
        {"10 15", NotOnePrice, 0, ""},
        {"15.03.2024", NotOnePrice, 0, ""},
        {"100 руб. с НДС", NotOnePrice, 0, ""},
        {"5%", NotOnePrice, 0, ""},
        {"100+", NotOnePrice, 0, ""},
        {"~100 $", NotOnePrice, 0, ""},
        {"1e400", NotOnePrice, 0, ""},
        // No digits.
        {"звоните", NoDigits, 0, ""},
        {"", NoDigits, 0, ""},
        {"nan", NoDigits, 0, ""},
        {"inf", NoDigits, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString code;
        const ParsedPrice price = ParsePriceText(c.text, &code);
        EXPECT_EQ(price.isPrice, c.kind == Price);
        EXPECT_EQ(price.hasDigits, c.kind != NoDigits);
        EXPECT_DOUBLE_EQ(price.value, c.value);
        EXPECT_EQ(code, c.word);
    }
}

// Quantities and stock texts give their first number, whatever words and
// further numbers follow.
TEST(PriceText, FirstNumberOfAQuantity)
{
    const std::vector<std::tuple<QString, bool, double>> cases = {
        {"2 шт", true, 2},     {"есть 3 шт.", true, 3}, {"10-20", true, 10}, {"1 200", true, 1200},
        {"1,5", true, 1.5},    {"7", true, 7},          {"нет", false, 0},   {"", false, 0},
    };
    for (const auto& [text, hasNumber, value] : cases) {
        const ParsedNumber number = ParseFirstNumber(text);
        EXPECT_EQ(number.hasNumber, hasNumber) << text.toStdString();
        EXPECT_DOUBLE_EQ(number.value, value) << text.toStdString();
    }
}

// The combined stock export's quantity: the first number, a text it cannot
// read counting 0.
TEST(PriceText, StockQuantities)
{
    const std::vector<std::pair<QString, double>> cases = {
        {"12 шт", 12},     {"1.5", 1.5},   {"1,5", 1.5},    {"1.234,5", 0},  {"1,234,567", 0},
        {"", 0},           {"нет", 0},     {" 7 ", 7},      {"10-20", 10},   {"5/10", 5},
        {"1 200", 1200},   {"1 200,5", 1200.5}, {">50", 50}, {"-3", 3}, {"12.", 12},
        {"0,12345", 0.1235}, {"есть 3 шт.", 3},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(ParsePrice(text), value) << text.toStdString();
}

TEST(PriceText, RowCurrencyCellsNormalise)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"руб.", "RUB"}, {"RUR", "RUB"}, {"$", "USD"},    {"usd", "USD"}, {"EUR", "EUR"},     {"evro", "EUR"},
        {"евро", "EUR"}, {"€", "EUR"},   {"грн", "UAH"}, {"бел. руб", "BYN"}, {"byn", "BYN"}, {" xyz ", "XYZ"},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(NormaliseRowCurrencyText(text), code) << text.toStdString();
}

} // namespace
