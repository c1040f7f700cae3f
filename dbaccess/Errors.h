#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dbaccess {

// A failure of the data-access layer; the message is the text the user sees.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open refused for lack of rights on the table: a protected table that no
// password of the session opens. The table's open asks for a password and
// tries again (TTable::Open); its text is the one reported when none is given.
class ENoRights : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A failure of the engine itself, with the engine's own error code.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(std::uint16_t errorCode, const std::string& message, std::string detail = {})
        : EDatabaseError(message), m_errorCode(errorCode), m_detail(std::move(detail)) {}
    std::uint16_t ErrorCode() const { return m_errorCode; }
    // What exactly is wrong, where the message gives only the code (the file,
    // the line and the fault of a broken configuration); may be empty.
    const std::string& Detail() const { return m_detail; }

private:
    std::uint16_t m_errorCode;
    std::string m_detail;
};

// A text that does not convert to the number asked for.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces each "%s" of a message pattern, in order, with the arguments; a NUL
// byte in an argument appears as the two characters "\0".
std::string Format(const char* pattern, std::initializer_list<std::string_view> args);

}  // namespace dbaccess
