/*
 * Gives the process one spooler: the pointer last installed, which is not owned here, or else a
 * system spooler created on first use.
 */
#include "spooler/Spooler.h"

#include <memory>

#include "spooler/CompositeSpooler.h"

namespace {

Spooler* g_installed = nullptr;

Spooler& SystemSpooler()
{
    static std::unique_ptr<Spooler> system = CreateSystemSpooler();
    return *system;
}

}  // namespace

Spooler& TheSpooler()
{
    return g_installed ? *g_installed : SystemSpooler();
}

void SetSpooler(Spooler* spooler)
{
    g_installed = spooler;
}
