counted
