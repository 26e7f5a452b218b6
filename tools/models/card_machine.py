"""The card machine: the slot machine's shape in the card colours."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import parts  # noqa: E402
import slot_machine  # noqa: E402

parts.main(lambda: slot_machine.build(body="#1f4f8c", trim="#e8e8f0", dark="#1b2233", glow="#8fd3ff"),
           "card_machine", ao=slot_machine.AO)
