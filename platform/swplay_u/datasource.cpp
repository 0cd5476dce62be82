#include "datasource.h"

DataSource::~DataSource() = default;
