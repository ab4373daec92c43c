replay --settings a.settings --settings b.settings
