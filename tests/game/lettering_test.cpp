// Placeholder until the lettering tests land.
