#pragma once
// One row of a table view: a plain node that holds the app's row view as a child and knows which
// row it shows. The table positions it and keeps it for reuse when it scrolls out of sight.

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    static constexpr ssize_t kInvalidIndex = -1;

    static TableViewCell* create();

    ssize_t getIdx() const { return m_idx; }
    void setIdx(ssize_t idx) { m_idx = idx; }
    // Forgets the row (the table calls it when the cell goes to the reuse pool).
    virtual void reset() { m_idx = kInvalidIndex; }

protected:
    TableViewCell() = default;

private:
    ssize_t m_idx = kInvalidIndex;
};

}  // namespace engine
