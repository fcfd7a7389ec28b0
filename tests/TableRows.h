#pragma once
// Rows of a game table that a test fills itself.

#include <cstdint>
#include <vector>

#include "units/DataTables.h"

// Attaches rows of a test's own to a table and restores the old rows after.
template <class T> class TableRows {
public:
    TableRows(DataTable<T>& table, int32_t count)
        : mTable(table), mOldRows(const_cast<T*>(table.Rows())), mOldCount(table.Count()),
          mRows(static_cast<size_t>(count)) {
        mTable.Attach(mRows.data(), count);
    }
    ~TableRows() { mTable.Attach(mOldRows, mOldCount); }
    T& operator[](int32_t i) { return mRows[static_cast<size_t>(i)]; }

private:
    DataTable<T>& mTable;
    T* mOldRows;
    int32_t mOldCount;
    std::vector<T> mRows;
};
