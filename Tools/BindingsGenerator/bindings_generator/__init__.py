"""Writes the engine API's internal-call tables, native bodies and managed forwarders
from the binding descriptions in Runtime/Export/Bindings."""
