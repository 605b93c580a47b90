/* The smallest program of the tree's word size: scripts/run-wine-tests.sh runs it before the tests
   to learn whether this machine can run the tree's programs under Wine at all. */
#include <stdio.h>

int main(void) {
    printf("wine-probe: %d-bit programs run\n", (int)(sizeof(void*) * 8));
    return 0;
}
