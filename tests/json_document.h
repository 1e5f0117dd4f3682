// JSON documents read back in the tests: parsed with RapidJSON, walked by
// JSON Pointer, and compared as compact text, so that a difference shows as
// text and member order counts.
#pragma once

#include <string>

#include <rapidjson/document.h>

namespace tevtest {

// `text` as one strict JSON document, its strings well-formed UTF-8; text
// that is not fails the test, saying where, and gives null.
rapidjson::Document parseJson(const std::string& text);

// The value at `pointer` under `value` ("/programs/0/name"; "" is `value`
// itself).  A missing one fails the test and is null.
const rapidjson::Value& jsonAt(const rapidjson::Value& value, const std::string& pointer);

// A value as compact JSON, its members in their order.
std::string jsonText(const rapidjson::Value& value);
inline std::string jsonText(const rapidjson::Value& value, const std::string& pointer) {
  return jsonText(jsonAt(value, pointer));
}

// JSON text written as jsonText writes it: expected values spelled out
// readably in a test, then compared with jsonText.
std::string compactJson(const std::string& text);

// An object as jsonText writes it, with the member `key` set to the value
// `replacementJson` (in its place; last when the object has no such member).
std::string jsonTextWith(const rapidjson::Value& object, const char* key,
                         const std::string& replacementJson);

// A string's bytes.  Any other value fails the test and gives its JSON text.
std::string jsonString(const rapidjson::Value& value);
inline std::string jsonString(const rapidjson::Value& value, const std::string& pointer) {
  return jsonString(jsonAt(value, pointer));
}

// An array's items.  Any other value fails the test and has none.
rapidjson::Value::ConstArray jsonItems(const rapidjson::Value& value);
inline rapidjson::Value::ConstArray jsonItems(const rapidjson::Value& value,
                                              const std::string& pointer) {
  return jsonItems(jsonAt(value, pointer));
}

}  // namespace tevtest
