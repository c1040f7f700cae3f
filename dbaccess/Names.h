#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbaccess {

// Names found as bytes, such as file names and the sections of the alias file,
// need not be UTF-8: a Windows program writes them in its ANSI code page. Each
// keeps its bytes, to reach what it names, and gets a text to show.


// The text shown for a name's bytes: the bytes themselves when they are UTF-8,
// else their Windows-1252 reading, in which every byte stands for a character
// of its own (one that 1252 leaves undefined for the code point of its value),
// so that two such names never look alike.
std::string ShownText(std::string_view raw);

// A name as found and as shown.
struct TFoundName {
    std::string raw;
    std::string shown;
};

// The names to show for `raws`, in their order. A name whose 1252 reading is
// already the text of another name gets " (2)", " (3)"... after it, so that
// every name of the list looks different from the others, unless their bytes
// are the same.
std::vector<TFoundName> ShowNames(std::vector<std::string> raws);

// Whether two names' bytes name the same thing without regard to case: their
// shown texts are equal without regard to case, and both or neither are UTF-8.
bool SameRawName(std::string_view a, std::string_view b);

}  // namespace dbaccess
