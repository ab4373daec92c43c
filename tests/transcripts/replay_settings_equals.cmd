replay --settings=settings/accelerate.settings accelerate.events
