"""The pytest plugin of zeqjtag (entry point ``pytest11``): the ``jtag`` fixture.

``jtag`` gives an opened and initialised :class:`zeqjtag.Adapter`, closed
after the test. Which one:

- ``--zeqjtag-adapter NAME``: the adapter of that name; without it, the
  first adapter the library offers;
- ``--zeqjtag-config FILE``: the library's configuration file
  (``ZEQJTAG_SIM_CONFIG``), for simulated chains and remote_bitbang targets.

The adapter is initialised with the console's OpenOCD initialisation
(``init(openocd=True)``), which also releases a TRST wired to upper pin 1.
A test using ``jtag`` is skipped, with the reason, when the library cannot
be loaded or the adapter is not there.
"""

from __future__ import annotations

import os
from typing import TYPE_CHECKING, Iterator

import pytest

if TYPE_CHECKING:
    import zeqjtag


def pytest_addoption(parser: pytest.Parser) -> None:
    group = parser.getgroup("zeqjtag", "JTAG adapters through libzeqjtag")
    group.addoption("--zeqjtag-adapter", metavar="NAME", default=None,
                    help="the adapter the jtag fixture opens (default: the first one)")
    group.addoption("--zeqjtag-config", metavar="FILE", default=None,
                    help="the libzeqjtag configuration file (sets ZEQJTAG_SIM_CONFIG)")


def pytest_configure(config: pytest.Config) -> None:
    # The library reads its configuration once, on the first call that needs
    # the adapters: the file is named before any test runs.
    path = config.getoption("--zeqjtag-config")
    if path is not None:
        if not os.path.isfile(path):
            raise pytest.UsageError(f"--zeqjtag-config: {path} is not a file")
        os.environ["ZEQJTAG_SIM_CONFIG"] = os.path.abspath(path)


@pytest.fixture
def jtag(request: pytest.FixtureRequest) -> Iterator["zeqjtag.Adapter"]:
    """An opened, initialised adapter (see ``--zeqjtag-adapter``), closed after the test."""
    try:
        import zeqjtag
    except ImportError as error:
        pytest.skip(f"no adapter library: {error}")
    wanted = request.config.getoption("--zeqjtag-adapter")
    offered = zeqjtag.adapters()
    chosen = [a for a in offered if wanted is None or a.name == wanted]
    if not chosen:
        names = ", ".join(repr(a.name) for a in offered) or "none"
        what = f"adapter {wanted!r} is" if wanted is not None else "no adapter is"
        pytest.skip(f"{what} not connected (the library offers: {names})")
    with zeqjtag.open(name=chosen[0].name, location=chosen[0].location) as adapter:
        adapter.init(openocd=True)
        yield adapter
