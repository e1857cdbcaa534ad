"""Runs unchanged on any adapter: pytest --zeqjtag-adapter NAME [--zeqjtag-config FILE]"""
import zeqjtag


def test_chain_answers_and_loopback_echoes(jtag):
    devices = jtag.chain()
    assert devices and all(device.idcode is None or device.idcode & 1 for device in devices)
    jtag.loopback(True)
    pattern = zeqjtag.Bits(0xC0FFEE, 24)
    assert jtag.dr(pattern) == pattern
