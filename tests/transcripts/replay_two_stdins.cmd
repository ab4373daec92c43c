replay --settings - -
