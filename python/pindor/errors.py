"""The exceptions of the package."""


class RunError(Exception):
    """A run of the model failed, or a value of its inputs was refused.

    str(error) is the model's own text as the command line shows it, from
    its error on: the messages of a failed run from its first error line
    (the lines before it, such as the epc file's "sum" line and the "Year"
    lines, are left to messages), with the year and day where the model
    names them; or the line "Error: ..." of a refused value.

    Attributes:
        messages: the model's messages of the failed run ("" when no run
            started).
        warnings: the warnings and explanations beside them.
        result: the Result of the failed run, holding what its outputs
            received before it stopped; None when no run started.
    """

    def __init__(self, text, messages="", warnings="", result=None):
        super().__init__(text)
        self.messages = messages
        self.warnings = warnings
        self.result = result

    def __str__(self):
        return self.args[0]

    def __reduce__(self):
        return (type(self), (self.args[0], self.messages, self.warnings, self.result))


class ParameterError(RunError, KeyError):
    """A parameter that a run cannot read: a name the parameter table does
    not hold (the closest names are given), or a line its files lack. It is a
    KeyError too, so that run.params behaves as a mapping."""


def failure_text(messages, warnings):
    """The text of a failed run's RunError: its messages from the first line
    that names an error; without one, the first error of its warnings (a
    value refused before the run started) and then its messages."""
    lines = messages.splitlines()
    for i, line in enumerate(lines):
        if "error" in line.lower():
            return "\n".join(lines[i:])
    for line in warnings.splitlines():
        if line.startswith("Error"):
            return "\n".join([line] + lines)
    return (messages or warnings).rstrip("\n")


def refused(reason):
    """The RunError of a value refused for the reason given by the run API,
    worded as the command line words it."""
    return RunError("Error: " + reason)
