#include "startup/startup.h"
int main() { startup(); }
