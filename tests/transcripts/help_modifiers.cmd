modifiers --help
