// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local store's schema, as the statements that bring it from each version to the next.

#include <vector>

namespace results {

// Entry v brings a store of schema version v to v + 1.
const std::vector<std::vector<const char*>>& localMigrations();

} // namespace results
