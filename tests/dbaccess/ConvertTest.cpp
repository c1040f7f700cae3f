/*
 * Checks the write helpers WriteVariant, WriteFloat, WriteText and WriteInteger against one lone
 * column. Outcome builds a TLoneColumn from the case's type, size and read-only flag, then runs
 * the write. A thrown exception becomes "error: " followed by its text. On success the column's
 * value is copied out for comparison. Because a read-only column throws only when Slot is asked
 * for, the case table shows whether a helper checks the value first or asks for the slot first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dbaccess/Convert.h"
#include "dbaccess/Errors.h"

using namespace dbaccess;

namespace {

// A column of a new row on its own, refusing writes as a read-only column of a
// table does, so that the order of a conversion's refusals shows.
class TLoneColumn : public TColumnWrite {
public:
    explicit TLoneColumn(TFieldDef def) : m_def(std::move(def)) {}
    const TFieldDef& Def() const override { return m_def; }
    // Slot is the column's only way in. When read-only it throws before handing out the buffer, so
    // "error: read-only" means the helper reached Slot before any check of its own failed.
    TVariant& Slot() override {
        if (m_def.readOnly) throw EDatabaseError("read-only");
        return value;
    }
    // Starts with text, so a successful write visibly replaces it.
    TVariant value = std::string("old buffer");

private:
    TFieldDef m_def;
};

// What the write left in the column, or "error: " and its text.
std::string Outcome(TFieldType type, int size, bool readOnly, const std::function<void(TColumnWrite&)>& write,
                    TVariant* result = nullptr) {
    // The column is named C, the name the conversion errors quote.
    TLoneColumn column(TFieldDef{"C", type, size, false, readOnly, false});
    try {
        write(column);
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
    // The written value is copied out only when the write did not throw.
    if (result) *result = column.value;
    return "ok";
}

}  // namespace

TEST(Convert, WritesOfEachKindAndTheirRefusals) {
    struct TCase {
        const char* name;
        TFieldType type;
        int size;
        bool readOnly;
        std::function<void(TColumnWrite&)> write;
        std::string outcome;
        TVariant expected;
    };
    // Worked values: "abcdef" into a text column of size 3 keeps "abc"; int32 -7 into a large-int
    // column becomes int64 -7; int64 40000 does not fit a smallint; float -2.5 into an integer
    // column gives -2; float 0.1 into text gives "0.1".
    const TCase cases[] = {
        {"NullIntoAnyKind", ftBoolean, 0, false, [](auto& c) { WriteVariant(c, TNull{}); }, "ok", TNull{}},
        {"VariantTakesAsIs", ftVariant, 0, false, [](auto& c) { WriteVariant(c, TBcd{5}); }, "ok", TBcd{5}},
        {"TextCutToSize", ftString, 3, false, [](auto& c) { WriteVariant(c, std::string("abcdef")); }, "ok",
         std::string("abc")},
        {"BytesIntoMemoAsText", ftMemo, 0, false, [](auto& c) { WriteVariant(c, TBytes{"xy"}); }, "ok",
         std::string("xy")},
        {"IntegerWidenedToLargeint", ftLargeint, 0, false, [](auto& c) { WriteVariant(c, std::int32_t{-7}); }, "ok",
         std::int64_t{-7}},
        {"LargeintIntoSmallintOutOfRange",
         ftSmallint,
         0,
         false,
         [](auto& c) { WriteVariant(c, std::int64_t{40000}); },
         "error: Valor do campo 'C' está fora de faixa",
         {}},
        {"DateIntoBooleanRefused",
         ftBoolean,
         0,
         false,
         [](auto& c) { WriteVariant(c, TDateTime{}); },
         "error: Valor inválido para o campo 'C'",
         {}},
        {"FloatIntoTextAsShortestText", ftString, 10, false, [](auto& c) { WriteFloat(c, 0.1); }, "ok",
         std::string("0.1")},
        {"TextIntoBlobAsBytes", ftBlob, 0, false, [](auto& c) { WriteText(c, "ab"); }, "ok", TBytes{"ab"}},
        {"FloatRoundedIntoInteger", ftInteger, 0, false, [](auto& c) { WriteFloat(c, -2.5); }, "ok", std::int32_t{-2}},
        // A generic value meets the column's own refusal first...
        {"ReadOnlyBeforeBadValue",
         ftBoolean,
         0,
         true,
         [](auto& c) { WriteVariant(c, std::string("x")); },
         "error: read-only",
         {}},
        // ...the other writes first find whether the value can fit at all.
        {"TooLongBeforeReadOnly",
         ftString,
         5,
         true,
         [](auto& c) { WriteInteger(c, -12345); },
         "error: Valor do campo 'C' está fora de faixa",
         {}},
        {"NotAnIntegerBeforeReadOnly",
         ftInteger,
         0,
         true,
         [](auto& c) { WriteText(c, "4 2"); },
         "error: '4 2' is not a valid integer value",
         {}},
        {"IntegerIntoDateBeforeReadOnly",
         ftDate,
         0,
         true,
         [](auto& c) { WriteInteger(c, 1); },
         "error: Valor inválido para o campo 'C'",
         {}},
    };
    for (const auto& testCase : cases) {
        TVariant result;
        EXPECT_EQ(Outcome(testCase.type, testCase.size, testCase.readOnly, testCase.write, &result), testCase.outcome)
            << testCase.name;
        // The stored value is compared only when the write succeeded; the error cases leave
        // expected empty.
        if (testCase.outcome == "ok") {
            EXPECT_EQ(result, testCase.expected) << testCase.name;
        }
    }
}
