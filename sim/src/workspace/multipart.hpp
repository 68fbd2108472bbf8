#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sim::workspace {

struct FormPart {
  std::string name;         // the field name of its Content-Disposition
  std::string contentType;  // as declared by the sender; may be empty
  std::string bytes;
};

// The parts of a multipart/form-data body; nothing when it is not one.
std::optional<std::vector<FormPart>> multipartParts(const std::string& contentType, const std::string& body);

// The part of the field `name` (the last one when it is sent twice); null when there is none.
const FormPart* formField(const std::vector<FormPart>& parts, const std::string& name);

}  // namespace sim::workspace
