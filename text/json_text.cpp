// The JSON documents the program prints, all in one layout.
#include <nlohmann/json.hpp>

#include "text.h"

std::string jsonText(const nlohmann::ordered_json& json) {
  return json.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
