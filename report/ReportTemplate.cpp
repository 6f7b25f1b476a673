/*
 * Picture de-duplication and equality for the template model.
 */
#include "report/ReportTemplate.h"

namespace quillo {

int TReportTemplate::AddPicture(TPictureRef picture) {
  // A match is the same object or the same bytes, so adding identical bytes twice returns the
  // first index.
  for (size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i] == picture || pictures[i]->bytes == picture->bytes) return int(i);
  pictures.push_back(std::move(picture));
  return int(pictures.size() - 1);
}

bool TReportTemplate::operator==(const TReportTemplate& other) const {
  if (!(page == other.page && overlayPrint == other.overlayPrint && variables == other.variables &&
        bands == other.bands && objects == other.objects && pictures.size() == other.pictures.size()))
    return false;
  // Pictures compare by bytes, not pointers, so separately loaded copies of one template are
  // equal.
  for (size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i]->bytes != other.pictures[i]->bytes) return false;
  return true;
}

}  // namespace quillo
