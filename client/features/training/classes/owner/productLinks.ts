// Which products include a rule, and the product updates that make them match
// the rule form's selection once the rule is saved.

/** A product as far as its rules go: `recurrence_rules` holds at least their ids. */
export interface ProductRules {
  id: number;
  recurrence_rules?: ReadonlyArray<{ id: number }> | null;
}

export interface ProductRuleUpdate {
  productId: number;
  recurrence_rule_ids: number[];
}

const ruleIdsOf = (product: ProductRules) => (product.recurrence_rules ?? []).map((rule) => rule.id);

/** The products that include the rule: an edit's starting selection, and the card's product count. */
export function productsLinkedTo(products: readonly ProductRules[], ruleId: number): number[] {
  return products.filter((product) => ruleIdsOf(product).includes(ruleId)).map((product) => product.id);
}

/**
 * The updates after saving: a newly selected product that does not list the
 * rule gains it; a product dropped from the selection loses it. Products the
 * selection left as they were are not touched.
 */
export function productLinkUpdates(
  products: readonly ProductRules[],
  ruleId: number,
  initialSelection: readonly number[],
  selection: readonly number[],
): ProductRuleUpdate[] {
  const updates: ProductRuleUpdate[] = [];
  for (const product of products) {
    const ruleIds = ruleIdsOf(product);
    const selected = selection.includes(product.id);
    if (selected && !initialSelection.includes(product.id) && !ruleIds.includes(ruleId)) {
      updates.push({ productId: product.id, recurrence_rule_ids: [...ruleIds, ruleId] });
    } else if (!selected && initialSelection.includes(product.id)) {
      updates.push({ productId: product.id, recurrence_rule_ids: ruleIds.filter((id) => id !== ruleId) });
    }
  }
  return updates;
}

/** Sends the updates side by side; false when any failed (the rule itself stays saved). */
export async function applyProductLinkUpdates(
  updates: readonly ProductRuleUpdate[],
  updateProduct: (productId: number, recurrenceRuleIds: number[]) => Promise<unknown>,
): Promise<boolean> {
  const results = await Promise.allSettled(updates.map((update) => updateProduct(update.productId, update.recurrence_rule_ids)));
  return results.every((result) => result.status === 'fulfilled');
}
