"""The virtual module program (quenlo-vmodule) as a test partner. Placeholder until it lands."""


class VirtualModuleProcess:
    def __init__(self, desktop, path, **options):
        raise NotImplementedError("quenlo-vmodule's command line is not known yet")

    def stop(self):
        pass
