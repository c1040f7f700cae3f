#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace dbaccess::folder {

enum TFileLock { flShared, flExclusive };

// A file opened for reading only: the one owner of its descriptor. The
// descriptor, and the lock taken on it, go with the object.
class TReadOnlyFile {
public:
    // Opens a regular file; fails naming it when it cannot be opened or is not
    // a regular file (a pipe named like a table never blocks the open). `name`
    // is how failures name the file.
    static TReadOnlyFile Open(const std::filesystem::path& path, std::string name);
    // Takes over an open descriptor; `name` is how failures name the file.
    static TReadOnlyFile Adopt(int descriptor, std::string name);

    ~TReadOnlyFile();
    TReadOnlyFile(TReadOnlyFile&& other) noexcept;
    TReadOnlyFile& operator=(TReadOnlyFile&& other) noexcept;
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    // The file's name, as failures show it.
    const std::string& Name() const { return m_name; }
    // The size when it was opened.
    std::uint64_t Size() const { return m_size; }

    // Where the data that starts at `offset` ends: at the next hole of a sparse
    // file, else at the end of the file; `offset` itself when it lies in a hole
    // or past the end. What a hole reads as (zeros) was never written, so a
    // value that claims to run through it is damage, not data.
    std::uint64_t DataEnd(std::uint64_t offset) const;

    // Reads up to `size` bytes at `offset`, fewer only where the file ends;
    // fails naming the file on an I/O error.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

    // Locks the whole file against other opens, in this process or another,
    // without waiting: false when one of them holds a lock that conflicts.
    // Fails when the file system cannot lock.
    bool TryLock(TFileLock kind);

private:
    TReadOnlyFile(int descriptor, std::string name);
    void Close() noexcept;

    int m_descriptor = -1;
    std::string m_name;
    std::uint64_t m_size = 0;
    // The last stretch of data DataEnd found, [start, end).
    mutable std::uint64_t m_dataStart = 0;
    mutable std::uint64_t m_dataEnd = 0;
};

}  // namespace dbaccess::folder
