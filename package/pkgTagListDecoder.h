#pragma once

// What the tag-list decoders of every generation share: how a list stops
// (with or without a message), the messages they have in common, and the
// cursor each list reads through. Used only by pkgPropertyList.cpp and
// pkgTagListUE3.cpp.

#include "package/pkgByteCursor.h"
#include "package/pkgPropertyList.h"

#include <cstdint>
#include <string>

class pkgPackage;

class pkgTagListDecoder
{
public:
    enum class Result
    {
        Ended,  // the "None" tag was read
        Failed, // something could not be read: not a tag list
        Fatal,  // structs nest too deeply: the whole list stops
    };

protected:
    pkgTagListDecoder(const pkgPackage& package, pkgPropertyList& list)
        : m_package(package), m_list(list)
    {
    }

    // A list reads through a copy of its cursor the compiler can keep in
    // registers; this gives the copy's position back on every way out.
    struct GiveBack
    {
        pkgByteCursor& To;
        const pkgByteCursor& From;
        ~GiveBack() { To = From; }
    };

    // Records why the list stopped at file offset at, unless in a trial,
    // where no message is made.
    template <typename Message> Result Fail(uint64_t at, bool trial, const Message& message)
    {
        if (!trial)
        {
            m_list.Failed = true;
            m_list.ErrorOffset = at;
            m_list.Error = message();
        }
        return Result::Failed;
    }
    Result TagPastEnd(uint64_t at, bool trial)
    {
        return Fail(at, trial,
                    [at] { return pkgAtOffset("Tag", at, " runs past the end of the data"); });
    }
    Result ValuePastEnd(uint64_t at, uint32_t size, bool trial)
    {
        return Fail(at, trial,
                    [at, size]
                    {
                        return pkgAtOffset("Value of " + std::to_string(size) + " bytes of the tag",
                                           at, " runs past the end of the data");
                    });
    }
    // The data ended where a tag should begin.
    Result NoNoneTag(uint64_t at, bool trial)
    {
        return Fail(at, trial,
                    [at] { return pkgAtOffset("No \"None\" tag before the end of the data", at); });
    }
    // A struct's value nested too deeply (the tag at m_deepest): the whole
    // list stops, with the message outside a trial.
    Result TooDeep(bool trial)
    {
        if (!trial)
            Fail(m_deepest, false,
                 [this]
                 { return pkgAtOffset("Structs nest deeper than any real package", m_deepest); });
        return Result::Fatal;
    }

    const pkgPackage& m_package;
    pkgPropertyList& m_list;
    uint64_t m_deepest = 0; // the struct tag found too deep
};
