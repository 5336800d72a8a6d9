/*
 * Applies edits to a treap: nodes in composed order from left to right, with a higher priority
 * nearer the root. A node stores no start time; its position follows from the subtree totals to
 * its left, so an edit never has to renumber later segments. The three edits check their range,
 * cut the tree with split(), and join the pieces again with merge(), the tree passed on the left
 * always being the earlier one. Nodes live in one vector and refer to each other by index, with -1
 * for none; make() may move that vector, so no Node reference may be used after a call that can
 * reach it.
 */
#include "media/EditTree.h"

#include <algorithm>

namespace glimmet::media {

// The composed starts of the segments are not copied, because their order and lengths already
// imply them.
EditTree::EditTree(const EditList& list) {
    std::vector<int> nodes;
    nodes.reserve(size_t(list.segments().size()));
    for (const EditList::Segment& s : list.segments()) nodes.push_back(make(s.source, s.duration, s.sourceDuration));
    m_root = build(nodes, 0, nodes.size());
}

// The seed must not be zero: xorshift turns zero into zero, all priorities would be equal, and the
// tree would degrade into a chain.
int EditTree::make(MediaTime source, MediaTime duration, MediaTime sourceDuration) {
    // xorshift: the shape only has to be balanced on average, and the same edits give the same tree.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    // The fields follow the order of Node, with duration first, unlike this method's parameters.
    // The second duration is the subtree total, which for a node without children is its own
    // length.
    m_nodes.push_back(Node{duration, source, sourceDuration, duration, m_seed, -1, -1});
    return int(m_nodes.size() - 1);
}

// Reads the children's stored totals, so they must be right already: after a change, nodes are
// updated from the bottom up.
void EditTree::update(int node) {
    Node& n = m_nodes[size_t(node)];
    n.total = total(n.left) + n.duration + total(n.right);
}

// `at` counts from the start of this subtree, not of the whole list. At 0 everything ends up in
// `after`; at or beyond the subtree's total everything ends up in `before`.
void EditTree::split(int node, MediaTime at, int& before, int& after) {
    if (node < 0) {
        before = after = -1;
        return;
    }
    const MediaTime leftTotal = total(m_nodes[size_t(node)].left);
    // A cut exactly at the node's start takes this branch, so the node goes whole to `after` and
    // no empty head is made.
    if (at <= leftTotal) {
        // The result goes through a local variable, since a reference to the node's own field
        // could dangle if the recursion makes a tail node and the vector grows.
        int left = -1;
        split(m_nodes[size_t(node)].left, at, before, left);
        m_nodes[size_t(node)].left = left;
        update(node);
        after = node;
        return;
    }
    const MediaTime into = at - leftTotal;
    Node& n = m_nodes[size_t(node)];
    // The offset is above 0 here, so both halves have a positive length. An offset equal to the
    // node's length is not a cut: it continues on the right with 0, and the node stays whole in
    // `before`.
    if (into < n.duration) {
        // The cut falls inside this segment: the head keeps its place, the tail becomes a node of its own.
        const MediaTime sourceInto{EditList::rescaled(into.ticks, n.sourceDuration.ticks, n.duration.ticks)};
        // The tail's values are copied out before the node is shortened and before make() can move
        // it.
        const MediaTime tailDuration = n.duration - into, tailSource = n.source + sourceInto,
                        tailSourceDuration = n.sourceDuration - sourceInto;
        n.duration = into;
        n.sourceDuration = sourceInto;
        const int right = n.right;
        m_nodes[size_t(node)].right = -1;
        update(node);
        const int tail = make(tailSource, tailDuration, tailSourceDuration);
        before = node;
        // The tail has a new priority, which may be lower than that of the old right subtree, so
        // it is merged with it rather than simply placed on top.
        after = merge(tail, right);
        return;
    }
    int right = -1;
    split(n.right, into - n.duration, right, after);
    // The node is looked up again by index because the recursion may have moved the vector and
    // left `n` dangling.
    m_nodes[size_t(node)].right = right;
    update(node);
    before = node;
}

// Every segment of `left` must come before every segment of `right`; nothing checks this. The root
// with the higher priority stays on top and the other tree sinks into its inner side, so with
// priorities 9 and 4 the right tree joins the left root's right subtree. Totals are refreshed as
// the recursion returns.
int EditTree::merge(int left, int right) {
    if (left < 0) return right;
    if (right < 0) return left;
    if (m_nodes[size_t(left)].priority > m_nodes[size_t(right)].priority) {
        const int merged = merge(m_nodes[size_t(left)].right, right);
        m_nodes[size_t(left)].right = merged;
        update(left);
        return left;
    }
    const int merged = merge(left, m_nodes[size_t(right)].left);
    m_nodes[size_t(right)].left = merged;
    update(right);
    return right;
}

// Appends to `out` without clearing it. The path holds the nodes whose left side is being walked;
// each is emitted once that side is done, and then its right side follows, which gives composed
// order.
void EditTree::collect(int node, std::vector<int>& out) const {
    // Iterative: a degenerate tree must not run the stack out.
    std::vector<int> path;
    while (node >= 0 || !path.empty()) {
        while (node >= 0) {
            path.push_back(node);
            node = m_nodes[size_t(node)].left;
        }
        node = path.back();
        path.pop_back();
        out.push_back(node);
        node = m_nodes[size_t(node)].right;
    }
}

// Each node must stand alone, without children, and the nodes must come in composed order.
// Priorities they already have decide the shape, so adding them one after another does not produce
// a chain as a rule.
int EditTree::build(const std::vector<int>& nodes, size_t begin, size_t end) {
    if (begin >= end) return -1;
    int root = -1;
    for (size_t i = begin; i < end; ++i) root = merge(root, nodes[i]);
    return root;
}

MediaTime EditTree::duration() const { return total(m_root); }

bool EditTree::insert(MediaTime source, MediaTime duration, MediaTime at) {
    if (duration.ticks <= 0 || at.ticks < 0 || at > this->duration()) return false;
    int before = -1, after = -1;
    split(m_root, at, before, after);
    // The new node shows as much source as it lasts, so it plays at normal speed. It goes between
    // the two halves, and the later one moves without being touched, its position coming from the
    // totals.
    m_root = merge(merge(before, make(source, duration, duration)), after);
    return true;
}

bool EditTree::scale(MediaTime start, MediaTime duration, MediaTime to) {
    if (duration.ticks <= 0 || to.ticks <= 0 || start.ticks < 0 || start + duration > this->duration()) return false;
    int before = -1, rest = -1, range = -1, after = -1;
    split(m_root, start, before, rest);
    // `rest` begins at `start`, so the second cut is at `duration` and not at `start + duration`.
    split(rest, duration, range, after);
    std::vector<int> nodes;
    collect(range, nodes);
    // Each inner boundary keeps its share of the range; the last lands exactly on `to`.
    std::vector<int> kept;
    kept.reserve(nodes.size());
    // Both run from the start of the range: `oldEnd` adds up the old lengths, `at` the new ones.
    // Segments of 3 and 4 ticks scaled to 5 have their first end at 3·5/7 = 2, giving lengths of 2
    // and 3.
    MediaTime oldEnd, at;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = m_nodes[size_t(nodes[i])];
        // Must come before the length is overwritten below, since the scaling works on old ends.
        // The source length stays as it is, which is what changes the speed.
        oldEnd += n.duration;
        const MediaTime newEnd{EditList::rescaled(oldEnd.ticks, to.ticks, duration.ticks)};
        n.duration = (i + 1 == nodes.size() ? to : newEnd) - at;
        at += n.duration;
        // The old child links have to go before build(), or merging would bring the range's former
        // subtrees in a second time.
        n.left = n.right = -1;
        n.total = n.duration;
        // A segment shrunk to nothing by rounding shows nothing; drop it.
        if (n.duration.ticks > 0) kept.push_back(nodes[i]);
    }
    m_root = merge(merge(before, build(kept, 0, kept.size())), after);
    return true;
}

bool EditTree::remove(MediaTime start, MediaTime duration) {
    if (duration.ticks <= 0 || start.ticks < 0 || start + duration > this->duration()) return false;
    int before = -1, rest = -1, range = -1, after = -1;
    split(m_root, start, before, rest);
    split(rest, duration, range, after);
    // The range is simply left out of the join. Its nodes stay in the vector, because erasing them
    // would change the indices by which the remaining nodes find each other.
    m_root = merge(before, after);
    return true;
}

EditList EditTree::list() const {
    std::vector<int> nodes;
    collect(m_root, nodes);
    QList<EditList::Segment> segments;
    segments.reserve(qsizetype(nodes.size()));
    // Start times are worked out here as a running sum, so the segments lie end to end from 0 as
    // the EditList constructor requires.
    MediaTime at;
    for (int index : nodes) {
        const Node& n = m_nodes[size_t(index)];
        segments.append(EditList::Segment{at, n.duration, n.source, n.sourceDuration});
        at += n.duration;
    }
    return EditList(std::move(segments));
}

}  // namespace glimmet::media
