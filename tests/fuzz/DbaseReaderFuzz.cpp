// libFuzzer target for the readers of local tables, dBASE and FoxPro, and
// Paradox: whatever the bytes of a table and its memo file, reading them
// either gives values or fails with EDatabaseError.
//
// Input: two bytes, little-endian, the length of the table part; the table;
// the rest is the memo file (.dbt or .fpt, as the table's version wants, or
// .mb). A table whose header reads as a Paradox data file's (a file version of
// 3 to 12 and a data file's type) goes to the Paradox reader, any other to the
// dBASE one.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dbaccess/Errors.h"
#include "dbaccess/Reading.h"
#include "dbaccess/dbase/DbaseReader.h"
#include "dbaccess/CodePage.h"
#include "dbaccess/paradox/ParadoxReader.h"

using namespace dbaccess;
using namespace dbaccess::dbase;
using namespace dbaccess::folder;
using dbaccess::paradox::TBlobFile;
using dbaccess::paradox::TParadoxFile;
using dbaccess::paradox::TParadoxReader;

namespace {

TReadOnlyFile MemoryFile(const char* name, std::string_view bytes) {
    int descriptor = memfd_create(name, MFD_CLOEXEC);
    if (descriptor < 0) __builtin_trap();
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t count = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count <= 0) __builtin_trap();
        done += static_cast<std::size_t>(count);
    }
    return TReadOnlyFile::Adopt(descriptor, name);
}

void ReadEverything(std::string_view dbf, std::string_view dbt) {
    TDbfFile table(MemoryFile("t.dbf", dbf));
    TCodePage text(table.HeaderCharset().value_or("CP1252"), table.File().Name());
    std::optional<TMemoFile> memos;
    if (TDbaseReader::HasMemoFields(table)) memos.emplace(MemoryFile("t.dbt", dbt), table.MemoFiles().front().format);
    TDbaseReader reader(std::move(table), std::move(memos), std::move(text));
    TVariant value;
    for (int pass = 0; pass < 2; ++pass) {
        for (reader.First(); !reader.Eof(); reader.Next()) {
            for (int column = 0; column < static_cast<int>(reader.FieldDefs().size()); ++column) {
                try {
                    reader.IsNull(column);
                    ReadStored(reader.FieldDefs()[static_cast<std::size_t>(column)], reader.Stored(column), value);
                } catch (const EDatabaseError&) {
                    // A bad value or memo in one field; the others are still read.
                }
            }
        }
    }
}

bool LooksLikeParadox(std::string_view table) {
    if (table.size() < 0x3A) return false;
    auto version = static_cast<unsigned char>(table[0x39]);
    return version >= 3 && version <= 12 && (table[4] == 0 || table[4] == 2);
}

void ReadParadox(std::string_view db, std::string_view mb) {
    TParadoxFile table(MemoryFile("t.db", db));
    TCodePage text(CharsetOfCodePage(table.CodePage().value_or(437)), table.File().Name());
    TParadoxReader::TBlobs blobs;
    if (TParadoxReader::HasBlobFields(table)) blobs.file.emplace(MemoryFile("t.mb", mb));
    TParadoxReader reader(std::move(table), std::move(blobs), std::move(text));
    TVariant value;
    for (int pass = 0; pass < 2; ++pass) {
        for (reader.First(); !reader.Eof(); reader.Next()) {
            for (int column = 0; column < static_cast<int>(reader.FieldDefs().size()); ++column) {
                try {
                    ReadStored(reader.FieldDefs()[static_cast<std::size_t>(column)], reader.Stored(column), value);
                } catch (const EDatabaseError&) {
                    // A bad value or memo in one field; the others are still read.
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::size_t dbfSize = std::min<std::size_t>(input.size(), data[0] | std::size_t{data[1]} << 8);
    std::string_view dbf = input.substr(0, dbfSize);
    std::string_view dbt = input.substr(dbfSize);

    try {
        if (LooksLikeParadox(dbf)) {
            ReadParadox(dbf, dbt);
        } else {
            ReadEverything(dbf, dbt);
        }
    } catch (const EDatabaseError&) {
    }
    try {
        if (auto charset = CharsetOfName(dbt.substr(0, 24))) TCodePage(*charset, "t.cpg");
    } catch (const EDatabaseError&) {
    }
    return 0;
}
