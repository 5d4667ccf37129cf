// A named part of a window: the name path ("Form1.pFIBQuery2") heads the messages
// of every failure that the part reports.
#pragma once

#include <string>
#include <utility>

namespace ostconvert {

class TComponent {
 public:
  TComponent(std::string name, std::string ownerPath) : Name(std::move(name)), OwnerPath(std::move(ownerPath)) {}
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string NamePath() const { return OwnerPath.empty() ? Name : OwnerPath + "." + Name; }

  const std::string Name;
  const std::string OwnerPath;
};

}  // namespace ostconvert
