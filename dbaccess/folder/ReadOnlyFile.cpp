#include "ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FolderMessages.h"

namespace dbaccess::folder {

TReadOnlyFile TReadOnlyFile::Open(const std::filesystem::path& path, std::string name) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer forever.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) throw EDatabaseError(Format(msg::kFileUnopenable, {name, std::strerror(errno)}));
    return TReadOnlyFile(descriptor, std::move(name));
}

TReadOnlyFile TReadOnlyFile::Adopt(int descriptor, std::string name) {
    return TReadOnlyFile(descriptor, std::move(name));
}

TReadOnlyFile::TReadOnlyFile(int descriptor, std::string name) : m_descriptor(descriptor), m_name(std::move(name)) {
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0) {
        int error = errno;
        Close();
        throw EDatabaseError(Format(msg::kFileUnreadable, {m_name, std::strerror(error)}));
    }
    if (!S_ISREG(status.st_mode)) {
        Close();
        throw EDatabaseError(Format(msg::kFileNotRegular, {m_name}));
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
}

TReadOnlyFile::~TReadOnlyFile() {
    Close();
}

TReadOnlyFile::TReadOnlyFile(TReadOnlyFile&& other) noexcept
    : m_descriptor(other.m_descriptor),
      m_name(std::move(other.m_name)),
      m_size(other.m_size),
      m_dataStart(other.m_dataStart),
      m_dataEnd(other.m_dataEnd) {
    other.m_descriptor = -1;
}

TReadOnlyFile& TReadOnlyFile::operator=(TReadOnlyFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_descriptor = other.m_descriptor;
        m_name = std::move(other.m_name);
        m_size = other.m_size;
        m_dataStart = other.m_dataStart;
        m_dataEnd = other.m_dataEnd;
        other.m_descriptor = -1;
    }
    return *this;
}

void TReadOnlyFile::Close() noexcept {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
}

std::size_t TReadOnlyFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        ssize_t count = ::pread(m_descriptor, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            throw EDatabaseError(Format(msg::kFileUnreadable, {m_name, std::strerror(errno)}));
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

std::uint64_t TReadOnlyFile::DataEnd(std::uint64_t offset) const {
    if (offset >= m_size) return offset;
    // Reads walk forward through one stretch of data: ask the file system once for it.
    if (offset >= m_dataStart && offset < m_dataEnd) return m_dataEnd;
    // pread keeps its own offsets, so moving the descriptor's is harmless.
    off_t hole = ::lseek(m_descriptor, static_cast<off_t>(offset), SEEK_HOLE);
    if (hole < 0) {
        if (errno == ENXIO) return offset;  // the file shrank below the offset
        hole = static_cast<off_t>(m_size);  // a file system that cannot tell holes
    }
    m_dataStart = offset;
    m_dataEnd = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), m_size);
    return m_dataEnd;
}

bool TReadOnlyFile::TryLock(TFileLock kind) {
    // flock belongs to the open file, so a second open in this same process
    // conflicts as well, and the lock goes when the descriptor is closed.
    int operation = (kind == flExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(m_descriptor, operation) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        throw EDatabaseError(Format(msg::kFileUnlockable, {m_name, std::strerror(errno)}));
    }
    return true;
}

}  // namespace dbaccess::folder
