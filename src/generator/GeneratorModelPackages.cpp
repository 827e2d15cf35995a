#include "generator/GeneratorModel.h"

void GeneratorModel::buildPackageList() {}
void GeneratorModel::updatePackageDescriptions() {}
