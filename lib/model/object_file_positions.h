#pragma once

// The lists that positions in an object file refer to (images, the views of
// a report type, the marks of a view): the reader's elements by position,
// and the lengths the summary's skipping read checks positions against.
//
// Only the object-file reader includes this header.

#include "foundation/image.h"
#include "model/mark.h"
#include "model/view.h"

#include <glib.h>

#include <unordered_map>
#include <vector>

namespace kv::objfile {

// The elements of the lists that positions refer to, by position. Lists
// only grow while a file is read; what was appended since is taken in.
template <class T>
class Positions {
public:
    const std::vector<T*>& of(T* head)
    {
        static const std::vector<T*> none;
        if (!head)
            return none;
        if (head != last_head_) {
            last_head_ = head;
            last_ = &lists_[head];
        }
        std::vector<T*>& items = *last_;
        for (T* p = items.empty() ? head->next : items.back()->next; p && p->next; p = p->next)
            items.push_back(p);
        return items;
    }

private:
    std::unordered_map<const T*, std::vector<T*>> lists_;
    const T* last_head_ = nullptr;
    std::vector<T*>* last_ = nullptr;
};

// What the Skipper keeps of the lists that positions refer to: their
// lengths, scoped as the Reader's lists are: the object file's images, the
// report type's views and the marks of each of its views. A mark position is
// read inside a view appearance, after its view's position, so it counts in
// the view referred to last.
//
// Version 18 also needs, as the Reader does, an appearance in each report
// of every view that the report's mark records draw on. The records come
// before the appearances.
class Lengths {
public:
    guint32 of(const KvImage*) const { return images_; }
    guint32 of(const KvView*) const { return views_; }
    guint32 of(const KvMark*) const { return view_ < marks_.size() ? marks_[view_] : 0; }

    void image() { ++images_; }
    template <class T>
    void listed(const T*, guint32)
    {
    }
    void listed(const KvView*, guint32 count);
    // Each view of the type lists its marks, in order.
    void listed(const KvMark*, guint32 count) { marks_.push_back(count); }
    template <class T>
    void referred(const T*, guint32)
    {
    }
    void referred(const KvView*, guint32 position);

    // Around the mark records of each report.
    void start_drawing();
    void stop_drawing() { drawing_ = false; }
    // After the report's view appearances.
    bool drawn_views_shown() const { return unshown_ == 0; }

private:
    // The reports a view was last drawn on and shown in.
    struct Seen {
        guint64 drawn_in = 0;
        guint64 shown_in = 0;
    };

    guint32 images_ = 0;
    guint32 views_ = 0;
    std::vector<guint32> marks_;  // per view
    guint32 view_ = 0;            // referred to last
    std::vector<Seen> seen_;      // per view
    guint64 report_ = 0;          // counted from 1
    guint32 unshown_ = 0;         // views the report draws on and does not show yet
    bool drawing_ = false;
};

}  // namespace kv::objfile
