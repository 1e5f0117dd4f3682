/*
 * Helpers for reading back JSON that the program writes: parseJson parses strictly, jsonAt walks
 * to a value by JSON Pointer, and jsonText writes any value back as compact text so tests can
 * compare strings. When input is bad, none of them throws or aborts. Each reports the problem with
 * ADD_FAILURE, which marks the test failed but lets it continue, and then returns something
 * harmless: null, an empty array or the value's own text. Those null and empty-array values are
 * file-level constants shared by every caller, so references to them stay valid.
 */
#include "json_document.h"

#include <gtest/gtest.h>

#include <rapidjson/error/en.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tevtest {

namespace {

// What a missing value or a wrong kind of value gives: null, or no items.
const rapidjson::Value kNull;
// GetArray on this empty array gives the range that jsonItems returns for a non-array.
const rapidjson::Value kNoItems(rapidjson::kArrayType);

}  // namespace

rapidjson::Document parseJson(const std::string& text) {
  rapidjson::Document document;
  // With kParseValidateEncodingFlag, invalid UTF-8 inside a string is a parse error. Passing the
  // size means the text need not end in a null byte.
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
  if (document.HasParseError()) {
    ADD_FAILURE() << "not JSON: " << rapidjson::GetParseError_En(document.GetParseError())
                  << " at byte " << document.GetErrorOffset() << " of\n" << text;
    // Gives callers a defined null in place of whatever the failed parse left behind.
    document.SetNull();
  }
  return document;
}

const rapidjson::Value& jsonAt(const rapidjson::Value& value, const std::string& pointer) {
  const rapidjson::Pointer path(pointer.data(), pointer.size());
  // A pointer that is not valid syntax, such as one without a leading "/", is reported separately
  // from a missing value.
  if (!path.IsValid()) {
    ADD_FAILURE() << "not a JSON Pointer: " << pointer;
    return kNull;
  }
  // Get returns nullptr when any token along the path names no member or index.
  const rapidjson::Value* found = path.Get(value);
  if (!found) {
    ADD_FAILURE() << "no value at " << pointer << " in " << jsonText(value);
    return kNull;
  }
  return *found;
}

std::string jsonText(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  // A plain Writer adds no whitespace and writes members in their stored order, so two values that
  // differ only in member order give different text.
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string compactJson(const std::string& text) { return jsonText(parseJson(text)); }

std::string jsonTextWith(const rapidjson::Value& object, const char* key,
                         const std::string& replacementJson) {
  rapidjson::Document copy;
  // Copies deeply into a document of its own, so the caller's object is left unchanged and every
  // later allocation uses the copy's allocator.
  copy.CopyFrom(object, copy.GetAllocator());
  if (!copy.IsObject()) {
    ADD_FAILURE() << "not an object: " << jsonText(object);
    return jsonText(copy);
  }
  // Replacement text that is not JSON fails the test and sets the member to null.
  rapidjson::Value replacement(parseJson(replacementJson), copy.GetAllocator());
  const auto member = copy.FindMember(key);
  // Assigning a RapidJSON value moves it, and the member keeps its position.
  if (member != copy.MemberEnd())
    member->value = replacement;
  else
    copy.AddMember(rapidjson::Value(key, copy.GetAllocator()), replacement, copy.GetAllocator());
  return jsonText(copy);
}

std::string jsonString(const rapidjson::Value& value) {
  if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
  ADD_FAILURE() << "not a string: " << jsonText(value);
  return jsonText(value);
}

rapidjson::Value::ConstArray jsonItems(const rapidjson::Value& value) {
  if (value.IsArray()) return value.GetArray();
  ADD_FAILURE() << "not an array: " << jsonText(value);
  return kNoItems.GetArray();
}

}  // namespace tevtest
