// Stand-ins of the character module's other half until it lands.
