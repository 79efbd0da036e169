/*
 * Creates the program state on the heap and hands it to run.
 */
#include <memory>

#include "macro/base/front.h"
#include "macro/run/run.h"
#include "macro/vq.h"

int main(int argc, char** argv) {
  auto vq = std::make_unique<vq::Vq>();
  return vq::run(*vq, argc, argv);
}
