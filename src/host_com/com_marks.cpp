/*
 * Registers each mark-places object from construction to destruction, so edits reach them all, and
 * picks the one that measures.
 */
#include "host_com/com_marks.h"

namespace host_com {

std::vector<MarkPlaces*>& LivePlaces() {
  static std::vector<MarkPlaces*> live;
  return live;
}
MarkPlaces::MarkPlaces(std::function<long()> length) : length_(std::move(length)) {
  LivePlaces().push_back(this);
}
MarkPlaces::~MarkPlaces() {
  auto& live = LivePlaces();
  // The list holds bare pointers; one left behind would be called after destruction.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void UnknownEdit() {
  for (MarkPlaces* p : LivePlaces()) p->Unknown();
}

MarkPlaces* Measurer() {
  MarkPlaces* most = nullptr;
  // Listeners outrank marks: a listened one with 0 marks beats an unlistened one with 10.
  for (MarkPlaces* p : LivePlaces())
    if (!most || p->Listened() > most->Listened() ||
        (p->Listened() == most->Listened() && p->Count() > most->Count()))
      most = p;
  return most && (most->Listened() || most->Count() >= 4) ? most : nullptr;
}

}  // namespace host_com
