#pragma once

#include <cstdint>
#include <string>

#include "ReadOnlyFile.h"

namespace dbaccess::dbase {

enum TMemoFormat { mfDbaseIII, mfDbaseIV };

// A memo file (.dbt): the texts of a table's M fields, found by block number.
class TDbtFile {
public:
    // Reads the block size from a dBASE IV header; fails naming the file when
    // the header is incomplete.
    TDbtFile(TReadOnlyFile file, TMemoFormat format);

    const TReadOnlyFile& File() const { return m_file; }

    // Replaces `out` with the raw bytes of the memo that starts at `block`;
    // fails naming the file when the block lies outside its data, does not
    // start a memo, or the memo runs past the data (the end, or a hole of a
    // sparse file) or has no end mark. Holds no more than the memo's own bytes.
    void Read(std::uint32_t block, std::string& out) const;

private:
    // `dataEnd` is where the file's data that holds `offset` ends.
    void ReadDbaseIII(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const;
    void ReadDbaseIV(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const;

    TReadOnlyFile m_file;
    TMemoFormat m_format;
    std::uint32_t m_blockSize = 512;
};

}  // namespace dbaccess::dbase
