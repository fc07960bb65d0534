#include <cstdio>

int main()
{
    std::puts("txtmerge-cli " TXTMERGE_VERSION);
    return 0;
}
