#include "Driver.h"

#include <stdexcept>
#include "Reading.h"

namespace dbaccess {

TStoredValue TDriverTable::Stored(int) {
    // Reached only from a decorator that overrides Read and never calls this.
    throw std::logic_error("TDriverTable::Stored: the table reads by Read alone");
}

void TDriverTable::Read(int column, TVariant& out) {
    ReadStored(FieldDefs()[static_cast<std::size_t>(column)], Stored(column), out);
}

}  // namespace dbaccess
