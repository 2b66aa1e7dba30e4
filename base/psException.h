#pragma once

#include <stdexcept>
#include <string>

// Marks the program's own exception classes; never thrown by itself.
class psException
{
};

// A format or consistency failure of a package; what() is the message.
class exFail : public psException, public std::runtime_error
{
public:
    explicit exFail(const std::string& message) : std::runtime_error(message) {}
};

// An invariant of the tree code was broken; carries nothing.
class exSafe : public psException
{
};

// The end-of-file failure: a plain standard exception, not an exFail.
class exEndOfFile : public std::runtime_error
{
public:
    exEndOfFile() : std::runtime_error("Unexpected EOF") {}
};
