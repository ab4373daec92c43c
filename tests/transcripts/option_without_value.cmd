replay --settings
