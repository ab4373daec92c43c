check --bogus
