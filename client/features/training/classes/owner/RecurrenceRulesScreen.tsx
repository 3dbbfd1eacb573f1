import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import type { ProductRules } from '@/features/training/classes/owner/productLinks';
import { RuleCard } from '@/features/training/classes/owner/RuleCard';
import { sortRuleCards } from '@/features/training/classes/owner/ruleOrder';
import { useOwnerRules } from '@/features/training/classes/owner/useOwnerRules';
import { useRuleDeletion } from '@/features/training/classes/owner/useRuleDeletion';
import { OwnerScreenHeader } from '@/features/training/classes/owner/OwnerScreenHeader';
import '@/features/training/components/training.css';
import './ownerClasses.css';

/** No product list yet: every rule counts none (see the rule list). */
const PRODUCTS: readonly ProductRules[] = [];

/** The rules as cards in weekday order, whatever the window. */
export function RecurrenceRulesScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const zone = useAcademyZone();
  const { academyId, rules, members, isLoading } = useOwnerRules();
  const remove = useRuleDeletion(academyId);
  return (
    <div className="tr-screen" data-testid="recurrence-rules">
      <OwnerScreenHeader title={t('owner:recurrenceRules.title')}>
        <Button icon="add" onClick={() => navigate('/class-form')}>
          {t('owner:recurrenceRules.newButton')}
        </Button>
      </OwnerScreenHeader>
      {isLoading ? (
        <div className="tr-skeleton" aria-hidden="true" />
      ) : rules.length === 0 ? (
        <div className="oc-empty">
          <Icon name="calendar-outline" size={48} color="var(--color-primary)" />
          <h2>{t('owner:classes.empty.title')}</h2>
          <p className="tr-muted">{t('owner:classes.empty.description')}</p>
        </div>
      ) : (
        sortRuleCards(rules, 'weekday', zone).map((rule) => (
          <RuleCard key={rule.id} rule={rule} zone={zone} members={members} products={PRODUCTS} onDelete={(target) => void remove(target)} />
        ))
      )}
    </div>
  );
}
