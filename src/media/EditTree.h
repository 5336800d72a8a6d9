#pragma once

#include "media/EditList.h"
#include "media/MediaTime.h"

#include <cstdint>
#include <vector>

namespace glimmet::media {

// The same edits as EditList, with the same rounding, for building a list out of very many of them: a
// sidecar may hold a hundred thousand holds, and EditList moves every later segment on each edit. The
// segments sit in a randomised balanced tree keyed by their composed lengths, so every edit costs the
// logarithm of the segment count; `list()` hands the result out as the flat EditList once.
class EditTree {
public:
    EditTree() = default;
    explicit EditTree(const EditList& list);

    bool insert(MediaTime source, MediaTime duration, MediaTime at);
    bool scale(MediaTime start, MediaTime duration, MediaTime to);
    bool remove(MediaTime start, MediaTime duration);

    MediaTime duration() const;
    EditList list() const;

private:
    struct Node {
        MediaTime duration;
        MediaTime source;
        MediaTime sourceDuration;
        // Composed length of the node's whole subtree.
        MediaTime total;
        std::uint32_t priority = 0;
        int left = -1;
        int right = -1;
    };

    int make(MediaTime source, MediaTime duration, MediaTime sourceDuration);
    MediaTime total(int node) const { return node < 0 ? MediaTime{} : m_nodes[size_t(node)].total; }
    void update(int node);
    // Splits `node` at composed offset `at` into what lies before and what lies after, cutting a segment
    // that spans `at` in two.
    void split(int node, MediaTime at, int& before, int& after);
    int merge(int left, int right);
    // The nodes of a subtree in order.
    void collect(int node, std::vector<int>& out) const;
    int build(const std::vector<int>& nodes, size_t begin, size_t end);

    std::vector<Node> m_nodes;
    int m_root = -1;
    std::uint32_t m_seed = 0x9e3779b9u;
};

}  // namespace glimmet::media
