/*
 * Table-driven checks of the dBASE type and code-page helpers. MapFieldType turns a field
 * descriptor of a given file flavour into a type, size, storage form and validity flag.
 * CodePageOfLanguageDriver maps a header byte to a code page, and CharsetOfName turns a code-page
 * text into a charset name. A TCodePage encodes UTF-8 into a charset and decodes it back. Each
 * case carries a name that is streamed into its failure messages, so a failing row is identified.
 */
#include <gtest/gtest.h>

#include "dbaccess/CodePage.h"
#include "dbaccess/dbase/DbaseTypes.h"

using namespace dbaccess;
using namespace dbaccess::dbase;

TEST(DbaseTypes, MapsEachDescriptorToItsTypeCode) {
    constexpr unsigned char kBinary = kFieldBinary;
    // The binary flag plus the auto-increment flag, the combination the Visual FoxPro
    // auto-increment case uses.
    constexpr unsigned char kAutoInc = kFieldBinary | kFieldAutoInc;
    struct TCase {
        const char* name;
        TDbfFlavour flavour;
        char letter;
        int length;
        int decimals;
        unsigned char flags;
        TDbaseType expected;
    };
    // For N fields with no places, up to 9 digits is Integer, 10 to 15 is Float, and 16 or more is
    // Largeint. With places the point takes one byte: 16,2 holds 15 digits and stays Float, while
    // 17,2 holds 16 and becomes BCD of size 2. BCD needs 1 to 4 places; 20,5 is Float. A length
    // that breaks a type's fixed width, such as L of 2 or D of 6, keeps the type but is invalid. A
    // zero length is invalid and unknown. Flags only matter in Visual FoxPro, where an M of 4
    // bytes is a little-endian block number and one of 10 keeps the text form.
    const TCase cases[] = {
        {"TextKeepsItsLengthAsSize", dfDbaseIII, 'C', 20, 0, 0, {ftString, 20, stText, true}},
        {"NineDigitWholeNumberIsInteger", dfDbaseIII, 'N', 9, 0, 0, {ftInteger, 0, stNumber, true}},
        {"TenDigitWholeNumberIsFloat", dfDbaseIII, 'N', 10, 0, 0, {ftFloat, 0, stNumber, true}},
        {"FifteenDigitWholeNumberIsFloat", dfDbaseIII, 'N', 15, 0, 0, {ftFloat, 0, stNumber, true}},
        {"NumberWithDecimalsIsFloat", dfDbaseIII, 'N', 5, 2, 0, {ftFloat, 0, stNumber, true}},
        {"FifteenDigitsBesideThePointAreFloat", dfDbaseIII, 'N', 16, 2, 0, {ftFloat, 0, stNumber, true}},
        {"FifteenDigitsWithManyPlacesAreFloat", dfDbaseIII, 'N', 16, 10, 0, {ftFloat, 0, stNumber, true}},
        {"SixteenDigitWholeNumberIsLargeint", dfDbaseIII, 'N', 16, 0, 0, {ftLargeint, 0, stNumber, true}},
        {"GdalsNineteenDigitsAreLargeint", dfDbaseIII, 'N', 19, 0, 0, {ftLargeint, 0, stNumber, true}},
        {"WidestWholeNumberIsLargeint", dfDbaseIII, 'N', 255, 0, 0, {ftLargeint, 0, stNumber, true}},
        {"SixteenDigitsWithTwoPlacesAreBcd", dfDbaseIII, 'N', 17, 2, 0, {ftBCD, 2, stNumber, true}},
        {"WideNumberWithFourPlacesIsBcd", dfDbaseIII, 'N', 24, 4, 0, {ftBCD, 4, stNumber, true}},
        {"WideNumberWithOnePlaceIsBcd", dfDbaseIII, 'N', 20, 1, 0, {ftBCD, 1, stNumber, true}},
        {"WideNumberWithFivePlacesIsFloat", dfDbaseIII, 'N', 20, 5, 0, {ftFloat, 0, stNumber, true}},
        {"FloatIsFloat", dfDbaseIII, 'F', 20, 4, 0, {ftFloat, 0, stFloat, true}},
        {"NarrowFloatIsFloat", dfDbaseIII, 'F', 5, 0, 0, {ftFloat, 0, stFloat, true}},
        {"LogicalIsBoolean", dfDbaseIII, 'L', 1, 0, 0, {ftBoolean, 0, stLogical, true}},
        {"DateIsDate", dfDbaseIII, 'D', 8, 0, 0, {ftDate, 0, stDate, true}},
        {"MemoIsMemo", dfDbaseIII, 'M', 10, 0, 0, {ftMemo, 0, stMemoBlock, true}},
        {"LogicalOfTwoBytesIsDamaged", dfDbaseIII, 'L', 2, 0, 0, {ftBoolean, 0, stLogical, false}},
        {"DateOfSixBytesIsDamaged", dfDbaseIII, 'D', 6, 0, 0, {ftDate, 0, stDate, false}},
        {"DbaseMemoOfFourBytesIsDamaged", dfDbaseIII, 'M', 4, 0, 0, {ftMemo, 0, stMemoBlock, false}},
        {"LaterTypeInADbaseIIITableIsUnknown", dfDbaseIII, 'B', 10, 0, 0, {ftUnknown, 0, stRaw, true}},
        {"LowerCaseLetterIsUnknown", dfDbaseIII, 'c', 10, 0, 0, {ftUnknown, 0, stRaw, true}},
        {"NoLengthIsDamaged", dfDbaseIII, 'C', 0, 0, 0, {ftUnknown, 0, stRaw, false}},
        {"FlagsCountOnlyInVisualFoxPro", dfDbaseIII, 'C', 10, 0, kBinary, {ftString, 10, stText, true}},
        // dBASE IV and 5
        {"DbaseIvBinaryMemoIsBlob", dfDbaseIV, 'B', 10, 0, 0, {ftBlob, 0, stMemoBlock, true}},
        {"DbaseIvOleIsBlob", dfDbaseIV, 'G', 10, 0, 0, {ftBlob, 0, stMemoBlock, true}},
        // dBASE 7
        {"Dbase7LongIsInteger", dfDbase7, 'I', 4, 0, 0, {ftInteger, 0, stSortableLong, true}},
        {"Dbase7AutoIncrementIsReadOnly", dfDbase7, '+', 4, 0, 0, {ftAutoInc, 0, stSortableLong, true, true}},
        {"Dbase7DoubleIsFloat", dfDbase7, 'O', 8, 0, 0, {ftFloat, 0, stSortableDouble, true}},
        {"Dbase7TimestampIsDateTime", dfDbase7, '@', 8, 0, 0, {ftDateTime, 0, stTimestamp, true}},
        {"Dbase7BinaryMemoIsBlob", dfDbase7, 'B', 10, 0, 0, {ftBlob, 0, stMemoBlock, true}},
        {"Dbase7LongOfEightBytesIsDamaged", dfDbase7, 'I', 8, 0, 0, {ftInteger, 0, stSortableLong, false}},
        {"Dbase7LockFieldIsHidden", dfDbase7, '0', 6, 0, 0, {ftUnknown, 0, stSystem, true}},
        {"Dbase7KnowsNoCurrency", dfDbase7, 'Y', 8, 4, 0, {ftUnknown, 0, stRaw, true}},
        // FoxPro 2.x
        {"FoxProMemoIsMemo", dfFoxPro, 'M', 10, 0, 0, {ftMemo, 0, stMemoBlock, true}},
        {"FoxProGeneralIsBlob", dfFoxPro, 'G', 10, 0, 0, {ftBlob, 0, stMemoBlock, true}},
        {"FoxProPictureIsBlob", dfFoxPro, 'P', 10, 0, 0, {ftBlob, 0, stMemoBlock, true}},
        {"FoxProKnowsNoDouble", dfFoxPro, 'B', 8, 2, 0, {ftUnknown, 0, stRaw, true}},
        // Visual FoxPro
        {"VfpTextIsString", dfVisualFoxPro, 'C', 30, 0, kFieldNullable, {ftString, 30, stText, true}},
        {"VfpBinaryTextIsBlob", dfVisualFoxPro, 'C', 30, 0, kBinary, {ftBlob, 0, stText, true}},
        {"VfpVarcharIsStringOfItsLength", dfVisualFoxPro, 'V', 40, 0, 0, {ftString, 40, stVarText, true}},
        {"VfpVarcharKeepsTranslationWhateverItsFlags",
         dfVisualFoxPro,
         'V',
         40,
         0,
         kBinary,
         {ftString, 40, stVarText, true}},
        {"VfpVarbinaryIsBlob", dfVisualFoxPro, 'Q', 16, 0, 0, {ftBlob, 0, stVarBytes, true}},
        {"VfpNumberAsDbase", dfVisualFoxPro, 'N', 20, 4, 0, {ftBCD, 4, stNumber, true}},
        {"VfpDoubleIsFloat", dfVisualFoxPro, 'B', 8, 2, kBinary, {ftFloat, 0, stDoubleLe, true}},
        {"VfpIntegerIsInteger", dfVisualFoxPro, 'I', 4, 0, kBinary, {ftInteger, 0, stIntegerLe, true}},
        {"VfpAutoIncrementIsReadOnly", dfVisualFoxPro, 'I', 4, 0, kAutoInc, {ftAutoInc, 0, stIntegerLe, true, true}},
        {"VfpCurrencyIsFixedPointOfFourPlaces", dfVisualFoxPro, 'Y', 8, 4, 0, {ftBCD, 4, stCurrency, true}},
        {"VfpDateTimeIsDateTime", dfVisualFoxPro, 'T', 8, 0, 0, {ftDateTime, 0, stJulianDateTime, true}},
        {"VfpMemoIsMemo", dfVisualFoxPro, 'M', 4, 0, 0, {ftMemo, 0, stMemoBlockLe, true}},
        {"VfpMemoOfTenDigitsFromFoxPro", dfVisualFoxPro, 'M', 10, 0, 0, {ftMemo, 0, stMemoBlock, true}},
        {"VfpBinaryMemoIsBlob", dfVisualFoxPro, 'M', 4, 0, kBinary, {ftBlob, 0, stMemoBlockLe, true}},
        {"VfpBlobIsBlob", dfVisualFoxPro, 'W', 4, 0, 0, {ftBlob, 0, stMemoBlockLe, true}},
        {"VfpGeneralIsBlob", dfVisualFoxPro, 'G', 4, 0, 0, {ftBlob, 0, stMemoBlockLe, true}},
        {"VfpNullFlagsIsHidden", dfVisualFoxPro, '0', 1, 0, kFieldSystem | kBinary, {ftUnknown, 0, stSystem, true}},
        {"VfpIntegerOfTwoBytesIsDamaged", dfVisualFoxPro, 'I', 2, 0, 0, {ftInteger, 0, stIntegerLe, false}},
        {"VfpCurrencyOfFourBytesIsDamaged", dfVisualFoxPro, 'Y', 4, 4, 0, {ftBCD, 0, stCurrency, false}},
        {"VfpDateTimeOfFourBytesIsDamaged", dfVisualFoxPro, 'T', 4, 0, 0, {ftDateTime, 0, stJulianDateTime, false}},
        {"VfpKnowsNoDbase7Timestamp", dfVisualFoxPro, '@', 8, 0, 0, {ftUnknown, 0, stRaw, true}},
    };
    // Each member is compared on its own, so a failure names which part of the mapping differs.
    for (const auto& c : cases) {
        TDbaseType mapped = MapFieldType(c.flavour, c.letter, c.length, c.decimals, c.flags);
        EXPECT_EQ(mapped.type, c.expected.type) << c.name;
        EXPECT_EQ(mapped.size, c.expected.size) << c.name;
        EXPECT_EQ(mapped.storage, c.expected.storage) << c.name;
        EXPECT_EQ(mapped.valid, c.expected.valid) << c.name;
        EXPECT_EQ(mapped.readOnly, c.expected.readOnly) << c.name;
    }
}

// 0x00 (no driver written) and 0xFF both give no code page. The 1252 that the quirks test expects
// for a zero byte with nothing else is therefore not this function's result.
TEST(DbaseTypes, LanguageDriverNamesItsCodePage) {
    struct TCase {
        const char* name;
        unsigned char languageDriver;
        std::optional<int> codePage;
    };
    const TCase cases[] = {
        {"UsDos", 0x01, 437},
        {"InternationalDos", 0x02, 850},
        {"WindowsAnsi", 0x03, 1252},
        {"NordicDos", 0x66, 865},
        {"RussianDos", 0x65, 866},
        {"EasternEuropeDos", 0x64, 852},
        {"CurrentAnsi", 0x57, 1252},
        {"EasternEuropeWindows", 0xC8, 1250},
        {"RussianWindows", 0xC9, 1251},
        {"ChineseGbk", 0x4D, 936},
        {"NoneWritten", 0x00, std::nullopt},
        {"NotADriver", 0xFF, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePageOfLanguageDriver(c.languageDriver), c.codePage) << c.name;
}

// Names are trimmed of blanks, line ends and a UTF-8 byte-order mark, and read in any case. ANSI,
// OEM and cp prefixes and bare numbers become CPnnnn, while the ESRI form 88591 and the 285xx
// numbers become ISO-8859 parts. LDID/201 goes through driver byte 201 = 0xC9, which the previous
// test maps to 1251. Engine driver names give their DOS or Windows page. A name matching none of
// these passes on upper-cased, as DB1252 and koi8-r show, and blank text names nothing.
TEST(DbaseTypes, CodePageNameNamesItsCharset) {
    struct TCase {
        const char* name;
        const char* text;
        std::optional<std::string> charset;
    };
    const TCase cases[] = {
        {"Utf8", "UTF-8", "UTF-8"},
        {"Utf8WithoutDashAndNewline", "utf8\r\n", "UTF-8"},
        {"BareNumber", "1252", "CP1252"},
        {"AnsiPrefix", "ANSI 1251", "CP1251"},
        {"OemPrefix", "OEM 850", "CP850"},
        {"CpPrefix", "cp866", "CP866"},
        {"EsriIsoPart", "88591", "ISO-8859-1"},
        {"EsriIsoPartFifteen", "885915", "ISO-8859-15"},
        {"WindowsIsoNumber", "28592", "ISO-8859-2"},
        {"IsoName", "ISO_8859_2", "ISO-8859-2"},
        {"LanguageDriver", "LDID/201", "CP1251"},
        {"ByteOrderMarkAndBlanks", "\xEF\xBB\xBF 1250 ", "CP1250"},
        {"OtherNamePassedOn", "koi8-r", "KOI8-R"},
        {"EngineDosDriver", "DB850PT0", "CP850"},
        {"EngineDosDriverInLowerCase", "db437us0", "CP437"},
        {"EngineWindowsDriver", "DBWINUS0", "CP1252"},
        {"NotAnEngineDriver", "DB1252", "DB1252"},
        {"EmptyNamesNothing", " \n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CharsetOfName(c.text), c.charset) << c.name;
}

// Each text that encodes must decode back to itself, so every accepted case checks both
// directions. A refusal is Encode returning false.
TEST(DbaseTypes, CodePageEncodesTheTextItDecodes) {
    struct TCase {
        const char* name;
        const char* charset;
        std::string text;
        std::optional<std::string> bytes;  // nullopt: refused
    };
    // The undefined CP1252 byte 0x81 maps to U+0081 and back, so every byte round-trips. The zero
    // byte needs the length-taking string constructor, because a plain literal would end at it.
    // Malformed or cut UTF-8 is refused just like a character the charset lacks.
    const TCase cases[] = {
        {"WindowsAnsiAccentsAndEuro", "CP1252", "Ação €", "A\xE7\xE3o \x80"},
        {"WindowsAnsiUndefinedByteKeepsItsCodePoint", "CP1252", "\xC2\x81", "\x81"},
        {"WindowsAnsiZeroByte", "CP1252", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"WindowsAnsiCannotHoldJapanese", "CP1252", "a日", std::nullopt},
        {"WindowsAnsiCannotHoldAnEmoji", "CP1252", "\xF0\x9F\x98\x80", std::nullopt},
        {"NotUtf8", "CP1252", "\xFF", std::nullopt},
        {"CutUtf8", "CP1252", "a\xC3", std::nullopt},
        {"DosLatin", "CP850", "ç", "\x87"},
        {"MultiByteJapanese", "CP932", "日本", "\x93\xFA\x96\x7B"},
        {"MultiByteCannotHoldCyrillicOutsideIt", "CP932", "ѣ", std::nullopt},
        {"Utf8StaysAsItIs", "UTF-8", "日本", "日本"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the case in every failure inside the loop. That matters because an
        // ASSERT failure ends the whole test, not only this case.
        SCOPED_TRACE(c.name);
        TCodePage codePage(c.charset, "teste");
        std::string bytes;
        // Encode's result must match whether bytes are expected. The ASSERT stops before comparing
        // bytes that were never written.
        ASSERT_EQ(codePage.Encode(c.text, bytes), c.bytes.has_value());
        if (!c.bytes) continue;
        EXPECT_EQ(bytes, *c.bytes);
        std::string text;
        ASSERT_TRUE(codePage.Decode(bytes, text));
        EXPECT_EQ(text, c.text);
    }
}
