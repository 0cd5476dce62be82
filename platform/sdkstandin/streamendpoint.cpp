#include "streamendpoint.h"

namespace standin {

StreamEndpoint::~StreamEndpoint() = default;

} // namespace standin
