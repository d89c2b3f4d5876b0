// dravik-cli: the headless runner.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dravik-cli COMMAND ...\n");
        return 2;
    }
    std::fprintf(stderr, "dravik-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
