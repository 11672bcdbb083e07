#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace core {

class DocumentationObject;

// The tables of contents of one load, copied out row by row into one buffer and parsed together once
// the rows are read. Parsing between rows would interleave the parser's many small allocations with
// the large ones of the pages' content, which costs the allocator more than the parsing itself; and a
// batch can be parsed on several threads.
class TableOfContentsBatch {
public:
    // Keeps a copy of the text for the node, which must outlive parseAll().
    void add(DocumentationObject *node, const char *text, std::size_t size);
    // Sets every node's TableOfContents; stops early when the flag is raised.
    void parseAll(const std::atomic_bool &cancelled);
    std::size_t size() const { return mEntries.size(); }

private:
    struct Entry {
        DocumentationObject *node;
        std::size_t offset;
        std::size_t size;
    };
    void parseRange(std::size_t begin, std::size_t end, const std::atomic_bool &cancelled);

    std::string mText;
    std::vector<Entry> mEntries;
};

} // namespace core
