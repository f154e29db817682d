#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ProductionOrder.h"

namespace ormik {

// The most an order file may hold: anything larger is refused unread.
constexpr std::size_t kMaxOrderFileBytes = 64 * 1024;

struct OrderFileReading {
  std::optional<ProductionOrder> order;
  std::string error;  // why the file was refused, in Russian; empty when it was taken
};

// An order file's text read as one JSON object of known keys, every rule checked: the order
// whole, or the first reason it cannot be taken. Nothing half-read is ever returned.
OrderFileReading ReadOrderFile(const std::string& text);

}  // namespace ormik
