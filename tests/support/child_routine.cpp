/*
 * Keeps a table of routines by name, filled by registration objects during static initialisation,
 * and runs the one that the command line names.
 */
#include "tests/support/child_routine.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, ChildRoutine>& routines()
{
    // Built on first use, because registrations in other source files may run before this file's
    // own globals are initialised.
    static std::map<std::string, ChildRoutine> all;
    return all;
}

}  // namespace

ChildRoutineRegistration::ChildRoutineRegistration(const char* name, ChildRoutine routine)
{
    routines()[name] = routine;
}

QStringList childRoutineArguments(const char* name)
{
    return {QString::fromLatin1(kChildRoutineArgument), QString::fromLatin1(name)};
}

int runChildRoutineIfAsked(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kChildRoutineArgument) != 0)
        return -1;
    const auto found = argc == 3 ? routines().find(argv[2]) : routines().end();
    if (found == routines().end()) {
        std::fprintf(stderr, "no child routine %s\n", argc == 3 ? argv[2] : "(none named)");
        return 2;
    }
    return found->second();
}
